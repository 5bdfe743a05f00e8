// SPDX-License-Identifier: GPL-2.0-or-later
// A drive held in memory: a tree of DOS-named directories and files, for
// tests of the PC on its own.
#include <algorithm>
#include <map>

#include "platform/drive.h"

namespace pc::dos {
namespace {

struct Node {
  bool isDir = false;
  bool readOnly = false;
  std::string data;
  uint16_t time = 0, date = (1 << 5) | 1;  // 1980-01-01
  std::map<std::string, std::shared_ptr<Node>> children;
};

class MemoryFile : public DriveFile {
 public:
  explicit MemoryFile(std::shared_ptr<Node> node) : node_(std::move(node)) {}

  uint16_t Read(void* buffer, int count, int& done) override {
    std::size_t size = node_->data.size();
    std::size_t n = pos_ < size ? std::min(size - pos_, static_cast<std::size_t>(count)) : 0;
    std::copy_n(node_->data.data() + pos_, n, static_cast<char*>(buffer));
    pos_ += n;
    done = static_cast<int>(n);
    return kNoError;
  }
  uint16_t Write(const void* buffer, int count, int& done) override {
    const char* in = static_cast<const char*>(buffer);
    if (node_->data.size() < pos_ + count) node_->data.resize(pos_ + count);
    std::copy_n(in, count, node_->data.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ += static_cast<std::size_t>(count);
    done = count;
    return kNoError;
  }
  uint16_t Seek(long offset, int origin, long& at) override {
    long base = origin == 0   ? 0
                : origin == 1 ? static_cast<long>(pos_)
                              : static_cast<long>(node_->data.size());
    if (base + offset < 0) return 25;  // seek error
    pos_ = static_cast<std::size_t>(base + offset);
    at = static_cast<long>(pos_);
    return kNoError;
  }
  uint16_t Truncate() override {
    node_->data.resize(std::min(pos_, node_->data.size()));
    return kNoError;
  }
  uint16_t GetTime(uint16_t& time, uint16_t& date) override {
    time = node_->time;
    date = node_->date;
    return kNoError;
  }
  uint16_t SetTime(uint16_t time, uint16_t date) override {
    node_->time = time;
    node_->date = date;
    return kNoError;
  }
  uint16_t Close() override { return kNoError; }
  std::string Identity() override {
    return std::to_string(reinterpret_cast<uintptr_t>(node_.get()));
  }

 private:
  std::shared_ptr<Node> node_;
  std::size_t pos_ = 0;
};

class MemoryDrive : public Drive {
 public:
  MemoryDrive() : root_(std::make_shared<Node>()) { root_->isDir = true; }

  bool Root(DriveEntry& root) override {
    root = Describe("", "", root_);
    return true;
  }

  uint16_t List(const DriveEntry& dir, const std::function<bool(const std::string&)>& wanted,
                std::vector<DriveEntry>& entries) override {
    Node* node = At(dir);
    if (!node || !node->isDir) return kPathNotFound;
    for (const auto& [name, child] : node->children)
      if (!wanted || wanted(name))
        entries.push_back(Describe(name, dir.where + "\\" + name, child));
    return kNoError;
  }

  bool Complete(DriveEntry& entry) override {
    auto it = nodes_.find(entry.where);
    if (entry.where.empty()) return true;
    if (it == nodes_.end()) return false;
    entry = Describe(entry.name, entry.where, it->second);
    return true;
  }

  uint16_t Open(const DriveEntry& file, Access, std::unique_ptr<DriveFile>& out) override {
    auto it = nodes_.find(file.where);
    if (it == nodes_.end() || it->second->isDir) return kFileNotFound;
    out = std::make_unique<MemoryFile>(it->second);
    return kNoError;
  }

  uint16_t Create(const DriveEntry& dir, const std::string& name, const DriveEntry* existing,
                  bool readOnly, std::unique_ptr<DriveFile>& out) override {
    Node* parent = At(dir);
    if (!parent || !parent->isDir) return kPathNotFound;
    std::shared_ptr<Node>& node = parent->children[name];
    if (!existing || !node) node = std::make_shared<Node>();
    node->data.clear();
    node->readOnly = readOnly;
    nodes_[dir.where + "\\" + name] = node;
    out = std::make_unique<MemoryFile>(node);
    return kNoError;
  }

  uint16_t Delete(const DriveEntry& file) override {
    return Remove(file) ? kNoError : kFileNotFound;
  }

  uint16_t MakeDir(const DriveEntry& dir, const std::string& name) override {
    Node* parent = At(dir);
    if (!parent || !parent->isDir) return kPathNotFound;
    if (parent->children.count(name)) return kAccessDenied;
    auto node = std::make_shared<Node>();
    node->isDir = true;
    parent->children[name] = node;
    nodes_[dir.where + "\\" + name] = node;
    return kNoError;
  }

  std::string Identity(const DriveEntry& file) override {
    Node* node = At(file);
    return node ? std::to_string(reinterpret_cast<uintptr_t>(node)) : std::string();
  }

 private:
  static DriveEntry Describe(const std::string& name, const std::string& where,
                             const std::shared_ptr<Node>& node) {
    DriveEntry e;
    e.name = name;
    e.where = where;
    e.isDir = node->isDir;
    e.complete = true;
    e.readOnly = node->readOnly;
    e.size = static_cast<uint32_t>(node->data.size());
    e.time = node->time;
    e.date = node->date;
    return e;
  }

  Node* At(const DriveEntry& e) {
    if (e.where.empty()) return root_.get();
    auto it = nodes_.find(e.where);
    return it == nodes_.end() ? nullptr : it->second.get();
  }

  bool Remove(const DriveEntry& file) {
    std::size_t sep = file.where.rfind('\\');
    if (sep == std::string::npos) return false;
    DriveEntry parent;
    parent.where = file.where.substr(0, sep);
    Node* dir = At(parent);
    if (!dir) return false;
    dir->children.erase(file.where.substr(sep + 1));
    nodes_.erase(file.where);
    return true;
  }

  std::shared_ptr<Node> root_;
  std::map<std::string, std::shared_ptr<Node>> nodes_;  // by where: "\A\B"
};

}  // namespace

std::shared_ptr<Drive> MakeMemoryDrive() { return std::make_shared<MemoryDrive>(); }

}  // namespace pc::dos
