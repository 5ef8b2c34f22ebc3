// Runs a fuzz harness without libFuzzer: every regular file named on the command line, or lying
// directly in a folder named there, goes once through LLVMFuzzerTestOneInput, in name order. So
// each harness's seeds are an ordinary test of every build, the cross-built one included, and an
// input kept as a seed stays fixed. Exit status 0 when every seed ran, 1 when an argument or a
// file cannot be read or there was no seed at all; a harness that finds a fault aborts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// Far beyond any seed (libFuzzer's inputs stay within a few kilobytes by default); a bigger file
// is not a seed and is refused rather than read.
constexpr off_t kMostSeedBytes = off_t(1) << 24;

// The file's bytes, read only when it is a regular file of a bounded size; false with a one-line
// reason otherwise.
bool ReadSeed(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (info.st_size > kMostSeedBytes) {
        error = "larger than a seed can be";
        ok = false;
    }
    if (ok) {
        bytes.resize(size_t(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // A file that changed size while it was read is read as far as it went.
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

// The seed files an argument names: the file itself, or the regular files directly in a folder.
bool SeedFiles(const std::string& argument, std::vector<std::string>& files) {
    std::error_code error;
    if (!std::filesystem::is_directory(argument, error)) {
        files.push_back(argument);
        return true;
    }
    std::vector<std::string> found;
    for (std::filesystem::directory_iterator it(argument, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error)) found.push_back(it->path().string());
    if (error) {
        std::fprintf(stderr, "seed driver: cannot list %s: %s\n", argument.c_str(),
                     error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-FILE-OR-FOLDER...\n", argv[0]);
        return 1;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        if (!SeedFiles(argv[i], files)) return 1;
    if (files.empty()) {
        std::fprintf(stderr, "seed driver: no seed in the folders named\n");
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (const auto& file : files) {
        std::string error;
        if (!ReadSeed(file, bytes, error)) {
            std::fprintf(stderr, "seed driver: cannot read %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        // Named first, so the output of a harness that aborts ends with the seed that did it.
        std::printf("%s\n", file.c_str());
        std::fflush(stdout);
        // In a block of exactly its size, as libFuzzer hands inputs over, so the sanitizers see
        // a read past the end.
        std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        LLVMFuzzerTestOneInput(input.get(), bytes.size());
    }
    std::printf("%zu seeds, no fault\n", files.size());
    return 0;
}
