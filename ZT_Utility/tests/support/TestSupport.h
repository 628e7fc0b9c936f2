#pragma once

#include <string>

namespace ZT {
namespace Test {

/// A directory under the system's temporary directory that exists for the lifetime of the object
/// and is removed with everything in it afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory, ending without a separator.
    const std::string& path() const { return _path; }

    /// A path to the named file inside the directory.
    std::string file(const std::string& name) const;

    /// Writes the text into the named file inside the directory and returns its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string _path;
};

/// The repository's root directory (where db/ and scripts/ lie).
std::string sourceDir();

} // namespace Test
} // namespace ZT
