/*
 * Joins the root to the bounded file functions and records what was asked for. The path is
 * recorded before the attempt and without the root, so failed reads are recorded too and the
 * entries are the same for a dump as for this machine.
 */
#include "macos/sources/live/LiveFiles.h"

#include "macos/model/CallLog.h"
#include "macos/files/FileAccess.h"

namespace macos::live {

LiveFiles::LiveFiles(std::string root) : root_(std::move(root)) {
    // A root is a directory's absolute path; "/dump/" and "/dump" are the same root.
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::optional<std::string> LiveFiles::Read(const std::string& path, size_t limit) const {
    RecordFileRead(path);
    return ReadFileBelow(root_, path, limit);
}

std::optional<std::string> LiveFiles::ReadStart(const std::string& path, size_t limit) const {
    RecordFileRead(path);
    return ReadFileStartBelow(root_, path, limit);
}

bool LiveFiles::ReadLines(const std::string& path, size_t lineLimit, size_t limit,
                          const EachLine& each) const {
    RecordFileRead(path);
    return ReadLinesBelow(root_, path, lineLimit, limit, each) == FileResult::Read;
}

std::vector<std::string> LiveFiles::List(const std::string& path) const {
    // The slash at the end sets a listing apart from a file read in the record.
    RecordFileRead(path + "/");
    return ListDirectoryBelow(root_, path);
}

bool LiveFiles::EachName(const std::string& path, size_t limit, const macos::EachName& each) const {
    RecordFileRead(path + "/");
    return EachNameBelow(root_, path, limit, each);
}

// A test for existence opens no file and is not recorded.
bool LiveFiles::Exists(const std::string& path) const { return ExistsBelow(root_, path); }

}  // namespace macos::live
