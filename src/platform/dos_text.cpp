// SPDX-License-Identifier: GPL-2.0-or-later
// Text and record files on DOS handles, as the programs' runtime offered them.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/dos.h"
#include "platform/dos_state.h"

namespace pc::dos {
namespace {
constexpr char kCtrlZ = 0x1A;
constexpr int kChunk = 65536;
}  // namespace

TextFile::~TextFile() {
  if (IsOpen()) Close();
}

// Close() leaves the buffer empty; a file open for writing has nothing to read.
bool TextFile::Start(int handle, bool forReading) {
  handle_ = handle;
  machine_ = MachineOn();
  ended_ = !forReading;
  return IsOpen();
}

bool TextFile::IsOpen() const { return handle_ >= 0 && machine_ == MachineOn(); }

bool TextFile::OpenRead(std::string_view path) {
  Close();
  return Start(Open(path, Access::kRead), true);
}

bool TextFile::OpenWrite(std::string_view path) {
  Close();
  return Start(Create(path), false);
}

bool TextFile::OpenDevice(std::string_view name) {
  Close();
  return Start(Open(name, Access::kWrite), false);
}

// Reads the next chunk after what is still unread; false at the end of the
// file or on an error. Only the unread part is kept, so the buffer never holds
// more than two chunks, however long a line is.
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

// At least `n` unread bytes are buffered, unless the text ends sooner.
bool TextFile::Have(std::size_t n) {
  while (buffer_.size() - pos_ < n)
    if (!Fill()) return false;
  return true;
}

// LF, CR LF, a CR before the end of the text, or the end of the text itself.
bool TextFile::AtLineEnd() {
  if (!Have(1)) return true;
  char c = buffer_[pos_];
  if (c == '\n') return true;
  if (c != '\r') return false;
  return !Have(2) || buffer_[pos_ + 1] == '\n';
}

// Bytes at pos_ up to the next CR or LF, at most `most`.
std::size_t TextFile::PlainRun(std::size_t most) const {
  std::size_t n = std::min(most, buffer_.size() - pos_);
  const char* at = buffer_.data() + pos_;
  if (const void* lf = std::memchr(at, '\n', n)) n = static_cast<const char*>(lf) - at;
  if (const void* cr = std::memchr(at, '\r', n)) n = static_cast<const char*>(cr) - at;
  return n;
}

void TextFile::TakeLineEnd() {
  if (!Have(1)) return;
  if (buffer_[pos_] == '\r') ++pos_;
  if (Have(1) && buffer_[pos_] == '\n') ++pos_;
}

bool TextFile::ReadChars(std::string& text, std::size_t most) {
  text.clear();
  try {
    while (text.size() < most && !AtLineEnd()) {
      std::size_t n = PlainRun(most - text.size());
      if (n == 0) n = 1;  // a CR inside the line is one of its characters
      text.append(buffer_, pos_, n);
      pos_ += n;
    }
  } catch (const std::bad_alloc&) {
    // The host has no room even for a chunk: the text ends here.
    SetExtendedError(kInsufficientMemory);
    buffer_.clear();
    pos_ = 0;
    ended_ = true;
    return false;
  }
  return true;
}

bool TextFile::ReadLine(std::string& line, std::size_t keep) {
  line.clear();
  if (Eof() || !ReadChars(line, keep)) return false;
  while (!AtLineEnd()) pos_ += std::max<std::size_t>(1, PlainRun(buffer_.size()));
  TakeLineEnd();
  return true;
}

bool TextFile::ReadPart(std::string& part, std::size_t most, bool& lineEnded) {
  part.clear();
  lineEnded = false;
  if (Eof() || !ReadChars(part, most)) return false;
  lineEnded = AtLineEnd();
  if (lineEnded) TakeLineEnd();
  return true;
}

bool TextFile::Eof() {
  if (!IsOpen()) return true;
  return !Have(1);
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

// A file of an earlier machine is only forgotten: that machine closed it.
bool TextFile::Close() {
  bool ok = IsOpen() && dos::Close(handle_);
  handle_ = -1;
  buffer_.clear();
  pos_ = 0;
  ended_ = false;
  return ok;
}

RecordFile::~RecordFile() {
  if (IsOpen()) Close();
}

bool RecordFile::IsOpen() const { return handle_ >= 0 && machine_ == MachineOn(); }

bool RecordFile::Reset(std::string_view path, int recordSize) {
  Close();
  size_ = recordSize;
  handle_ = Open(path, Access::kRead);
  machine_ = MachineOn();
  return handle_ >= 0;
}

bool RecordFile::Rewrite(std::string_view path, int recordSize) {
  Close();
  size_ = recordSize;
  handle_ = Create(path);
  machine_ = MachineOn();
  return handle_ >= 0;
}

bool RecordFile::ReadRecord(void* record) {
  if (!IsOpen() || size_ <= 0) return false;
  return Read(handle_, record, size_) == size_;
}

bool RecordFile::WriteRecord(const void* record) {
  if (!IsOpen() || size_ <= 0) return false;
  return Write(handle_, record, size_) == size_;
}

bool RecordFile::Eof() {
  if (!IsOpen()) return true;
  long at = Seek(handle_, 0, 1);
  long end = Seek(handle_, 0, 2);
  if (at < 0 || end < 0) return true;
  Seek(handle_, at, 0);
  return at >= end;
}

bool RecordFile::Close() {
  bool ok = IsOpen() && dos::Close(handle_);
  handle_ = -1;
  return ok;
}

}  // namespace pc::dos
