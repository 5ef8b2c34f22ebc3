// The fontconfig library, bound by name at run time where it is installed, so that no build
// depends on it and a machine without it simply has no font. Nothing is spawned.
#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace macos::live {

class Fontconfig {
  public:
    // Binds the library at the path, or by dlopen's search for a bare file name; on failure the
    // instance binds nothing and matches nothing.
    explicit Fontconfig(const std::string& library);
    ~Fontconfig();
    Fontconfig(const Fontconfig&) = delete;
    Fontconfig& operator=(const Fontconfig&) = delete;

    // This machine's library, "libfontconfig.so.1", bound on first use and kept loaded for the
    // life of the process (other code of the process may use it too).
    static const Fontconfig& System();

    bool Bound() const { return handle_ != nullptr; }
    // One line on why binding failed, naming the file or the missing symbol; empty when bound.
    const std::string& Error() const { return error_; }

    // The first family the font configuration matches for the pattern (such as "sans-serif"),
    // as UTF-8, matched on every call against the configuration, which is loaded again whenever
    // fontconfig finds it out of date; absent when nothing is bound, the configuration cannot be
    // loaded, or no font matches. Safe to call from several threads.
    std::optional<std::string> MatchFamily(const std::string& pattern) const;

    // Gives back the configuration kept between calls; the next call loads it again.
    void ReleaseConfiguration() const;

  private:
    struct Calls;
    void* handle_ = nullptr;
    Calls* calls_ = nullptr;
    mutable void* config_ = nullptr;  // the configuration kept between calls, under lock_
    std::string error_;
    // One query at a time: releases of fontconfig before 2.11 are not safe to call from several
    // threads at once, and a query is rare.
    mutable std::mutex lock_;
};

}  // namespace macos::live
