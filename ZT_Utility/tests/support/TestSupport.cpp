/*
 * Gives tests a temporary directory that lives as long as its TempDir object, and the source root
 * fixed at build time.
 */
#include "TestSupport.h"

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <fstream>
#include <stdexcept>

namespace ZT {
namespace Test {

TempDir::TempDir()
{
    Poco::Path p(Poco::TemporaryFile::tempName());
    Poco::File(p).createDirectories();
    _path = p.toString();
}

TempDir::~TempDir()
{
    // An exception must not leave a destructor, so a failed removal just leaves the directory
    // behind.
    try
    {
        Poco::File(_path).remove(true);
    }
    catch (...)
    {
    }
}

std::string TempDir::file(const std::string& name) const
{
    return _path + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    const std::string p = file(name);
    // Closed on return, so the caller can read the file at once.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + p);
    out << text;
    return p;
}

std::string sourceDir()
{
    return ZT_SOURCE_DIR;
}

} // namespace Test
} // namespace ZT
