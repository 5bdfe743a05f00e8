// Text and record files on DOS handles, as the programs' runtime offered them.
#include <string>

#include "platform/dos.h"

namespace pc::dos {
namespace {
constexpr char kCtrlZ = 0x1A;
constexpr int kChunk = 4096;
}  // namespace

TextFile::~TextFile() {
  if (IsOpen()) Close();
}

// Close() leaves the buffer empty; a file open for writing has nothing to read.
bool TextFile::Start(int handle, bool forReading) {
  handle_ = handle;
  ended_ = !forReading;
  return IsOpen();
}

bool TextFile::OpenRead(std::string_view path) {
  if (IsOpen()) Close();
  return Start(Open(path, Access::kRead), true);
}

bool TextFile::OpenWrite(std::string_view path) {
  if (IsOpen()) Close();
  return Start(Create(path), false);
}

bool TextFile::OpenDevice(std::string_view name) {
  if (IsOpen()) Close();
  return Start(Open(name, Access::kWrite), false);
}

// Reads the next chunk; false at the end of the file or on an error.
bool TextFile::Fill() {
  if (ended_ || !IsOpen()) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t had = buffer_.size();
  buffer_.resize(had + kChunk);
  int n = Read(handle_, buffer_.data() + had, kChunk);
  buffer_.resize(had + (n > 0 ? n : 0));
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  // Ctrl-Z ends the text; what follows it is never read.
  std::size_t z = buffer_.find(kCtrlZ, had);
  if (z != std::string::npos) {
    buffer_.resize(z);
    ended_ = true;
  }
  return true;
}

bool TextFile::ReadLine(std::string& line) {
  line.clear();
  if (Eof()) return false;
  std::size_t scanned = 0;  // bytes after pos_ known to hold no line feed
  for (;;) {
    std::size_t lf = buffer_.find('\n', pos_ + scanned);
    if (lf != std::string::npos) {
      line.assign(buffer_, pos_, lf - pos_);
      pos_ = lf + 1;
      break;
    }
    scanned = buffer_.size() - pos_;
    if (!Fill()) {
      // The end of the file or of the text ends the last line.
      line.assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool TextFile::Eof() {
  if (!IsOpen()) return true;
  while (pos_ >= buffer_.size())
    if (!Fill()) return true;
  return false;
}

bool TextFile::Write(std::string_view text) {
  if (!IsOpen()) return false;
  if (text.empty()) return true;  // writing nothing would cut a file
  return dos::Write(handle_, text.data(), static_cast<int>(text.size())) ==
         static_cast<int>(text.size());
}

bool TextFile::WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Write(line);
}

bool TextFile::Close() {
  if (!IsOpen()) return false;
  bool ok = dos::Close(handle_);
  handle_ = -1;
  buffer_.clear();
  pos_ = 0;
  ended_ = false;
  return ok;
}

RecordFile::~RecordFile() {
  if (handle_ >= 0) Close();
}

bool RecordFile::Reset(std::string_view path, int recordSize) {
  if (handle_ >= 0) Close();
  size_ = recordSize;
  handle_ = Open(path, Access::kRead);
  return handle_ >= 0;
}

bool RecordFile::Rewrite(std::string_view path, int recordSize) {
  if (handle_ >= 0) Close();
  size_ = recordSize;
  handle_ = Create(path);
  return handle_ >= 0;
}

bool RecordFile::ReadRecord(void* record) {
  if (handle_ < 0 || size_ <= 0) return false;
  return Read(handle_, record, size_) == size_;
}

bool RecordFile::WriteRecord(const void* record) {
  if (handle_ < 0 || size_ <= 0) return false;
  return Write(handle_, record, size_) == size_;
}

bool RecordFile::Eof() {
  if (handle_ < 0) return true;
  long at = Seek(handle_, 0, 1);
  long end = Seek(handle_, 0, 2);
  if (at < 0 || end < 0) return true;
  Seek(handle_, at, 0);
  return at >= end;
}

bool RecordFile::Close() {
  if (handle_ < 0) return false;
  bool ok = dos::Close(handle_);
  handle_ = -1;
  return ok;
}

}  // namespace pc::dos
