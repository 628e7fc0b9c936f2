// A sysfs GPIO directory in a temporary tree for the tests of the GPIO pin, the watchdog and the
// GPIO bus.

#pragma once

#include "TestSupport.h"

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ZT {
namespace Test {

/// A sysfs GPIO directory in a temporary tree, installed as TulGPIO's root while the object lives.
/// Unlike the kernel, exporting creates nothing: tests add the pin directories they expect.
class FakeGpioTree
{
public:
    FakeGpioTree():
        _previousRoot(ZT::Utility::Hardware::TulGPIO::SYSFS_GPIO_DIR)
    {
        _dir.write("export", "");
        _dir.write("unexport", "");
        ZT::Utility::Hardware::TulGPIO::SYSFS_GPIO_DIR = _dir.path() + "/";
    }

    ~FakeGpioTree()
    {
        ZT::Utility::Hardware::TulGPIO::SYSFS_GPIO_DIR = _previousRoot;
    }

    FakeGpioTree(const FakeGpioTree&) = delete;
    FakeGpioTree& operator=(const FakeGpioTree&) = delete;

    /// Creates the directory of the pin with the attribute files as the kernel shows them.
    void addPin(int pin, const std::string& direction = "in\n", const std::string& edge = "none\n",
        const std::string& value = "0\n") const
    {
        const std::string dir = pinDir(pin);
        if (::mkdir((_dir.path() + "/" + dir).c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create " + dir);
        _dir.write(dir + "/direction", direction);
        _dir.write(dir + "/edge", edge);
        _dir.write(dir + "/value", value);
    }

    /// The bytes of a file of the tree, named relative to the GPIO directory ("export", "gpio17/value").
    std::string read(const std::string& name) const
    {
        std::ifstream in(_dir.file(name), std::ios::binary);
        if (!in)
            return "<missing>";
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    /// The bytes of one attribute file of the pin.
    std::string pinFile(int pin, const std::string& name) const
    {
        return read(pinDir(pin) + "/" + name);
    }

    void write(const std::string& name, const std::string& text) const
    {
        _dir.write(name, text);
    }

    /// Sets the pin's level as the kernel shows it.
    void setLevel(int pin, bool high) const
    {
        _dir.write(pinDir(pin) + "/value", high ? "1\n" : "0\n");
    }

    /// Empties export and unexport, so that the next writes show alone.
    void clearExports() const
    {
        _dir.write("export", "");
        _dir.write("unexport", "");
    }

    /// The path of the pin's value file.
    std::string valuePath(int pin) const { return _dir.file(pinDir(pin) + "/value"); }

    const std::string& path() const { return _dir.path(); }

    static std::string pinDir(int pin) { return "gpio" + std::to_string(pin); }

private:
    TempDir _dir;
    std::string _previousRoot;
};

} // namespace Test
} // namespace ZT
