#pragma once

// I2C adapters with register devices behind the device-file calls of the I2C driver, checked the way
// the kernel's i2c-dev checks them.

#include "ZT_Peripherals/Bus/I2C/TulI2CDeviceFile.h"

#include <Poco/Mutex.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <linux/i2c.h>
#include <linux/i2c-dev.h>

namespace ZT {
namespace Test {

/// One transfer as a slave saw it.
struct I2CTransfer
{
    enum Kind
    {
        WRITE,      ///< an I2C_RDWR write message
        READ,       ///< an I2C_RDWR read message
        SEND_BYTE,  ///< an SMBus send-byte
        PLAIN_READ  ///< a read() of the device file
    };
    Kind kind;
    unsigned address;
    std::vector<std::uint8_t> bytes;  ///< written bytes; for reads the bytes delivered
    bool combined = false;            ///< part of a multi-message I2C_RDWR request after the first message

    bool operator == (const I2CTransfer& other) const
    {
        return kind == other.kind && address == other.address && bytes == other.bytes && combined == other.combined;
    }
};

/// A register device: 256 registers behind an address pointer that a write's first byte (or a
/// send-byte) sets and that every octet read or written advances, like common sensor and EEPROM
/// parts. A plain read() delivers the registers from the pointer on.
struct I2CRegisterDevice
{
    std::array<std::uint8_t, 256> registers{};
    std::uint8_t pointer = 0;
    std::vector<std::uint8_t> sentBytes;  ///< every send-byte, in order
};

/// Adapters by device path, with the devices on them, installed as the driver's device-file calls
/// while the object lives.
class SimulatedI2CAdapters: public ZT::Peripherals::Bus::I2C::TulI2CDeviceFile
{
public:
    SimulatedI2CAdapters(): _previous(install(this)) {}
    ~SimulatedI2CAdapters() override { install(_previous); }

    /// Adds the adapter /dev/i2c-<n>.
    void addAdapter(unsigned n)
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        _adapters[path(n)];
    }

    /// The device at the 7-bit address on adapter n (created empty on first use).
    I2CRegisterDevice& device(unsigned n, unsigned address)
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _adapters[path(n)][address];
    }

    std::vector<I2CTransfer> transfers() const
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _transfers;
    }

    std::vector<std::string> opened() const
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _opened;
    }

    /// The descriptors open now.
    std::size_t openFiles() const
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _files.size();
    }

    /// The packet-error-checking setting of the last I2C_PEC, -1 when none came.
    long pec() const
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _pec;
    }

    int open(const std::string& devicePath) override
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        _opened.push_back(devicePath);
        if (_adapters.find(devicePath) == _adapters.end())
            return fail(ENOENT);
        const int fd = _nextFd++;
        _files[fd] = File{devicePath, 0};
        return fd;
    }

    int close(int fd) override
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        return _files.erase(fd) ? 0 : fail(EBADF);
    }

    long read(int fd, void* data, std::size_t length) override
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        File* pFile = file(fd);
        if (!pFile)
            return fail(EBADF);
        I2CRegisterDevice* pDevice = slave(*pFile, pFile->slave);
        if (!pDevice)
            return fail(ENXIO);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(pDevice->registers[pDevice->pointer++]);
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
        _transfers.push_back(I2CTransfer{I2CTransfer::PLAIN_READ, pFile->slave, bytes});
        return static_cast<long>(length);
    }

    int ioctlValue(int fd, unsigned long request, unsigned long value) override
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        File* pFile = file(fd);
        if (!pFile)
            return fail(EBADF);
        switch (request)
        {
        case I2C_SLAVE:
            if (value > 0x7F)
                return fail(EINVAL);
            pFile->slave = static_cast<unsigned>(value);
            return 0;
        case I2C_PEC:
            _pec = static_cast<long>(value);
            return 0;
        default:
            return fail(ENOTTY);
        }
    }

    int ioctlData(int fd, unsigned long request, void* data) override
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        File* pFile = file(fd);
        if (!pFile)
            return fail(EBADF);
        if (request == I2C_RDWR)
            return readWrite(*pFile, *static_cast<i2c_rdwr_ioctl_data*>(data));
        if (request == I2C_SMBUS)
            return smbus(*pFile, *static_cast<i2c_smbus_ioctl_data*>(data));
        return fail(ENOTTY);
    }

private:
    struct File
    {
        std::string path;
        unsigned slave;
    };

    static std::string path(unsigned n) { return "/dev/i2c-" + std::to_string(n); }

    static int fail(int error)
    {
        errno = error;
        return -1;
    }

    File* file(int fd)
    {
        auto it = _files.find(fd);
        return it == _files.end() ? nullptr : &it->second;
    }

    I2CRegisterDevice* slave(const File& file, unsigned address)
    {
        auto& devices = _adapters[file.path];
        auto it = devices.find(address);
        return it == devices.end() ? nullptr : &it->second;
    }

    int readWrite(File& file, const i2c_rdwr_ioctl_data& request)
    {
        if (request.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS)
            return fail(EINVAL);
        for (unsigned i = 0; i < request.nmsgs; ++i)
        {
            if (request.msgs[i].len > 8192 || (request.msgs[i].flags & I2C_M_TEN))
                return fail(EINVAL);
        }
        for (unsigned i = 0; i < request.nmsgs; ++i)
        {
            const i2c_msg& message = request.msgs[i];
            I2CRegisterDevice* pDevice = slave(file, message.addr);
            if (!pDevice)
                return fail(ENXIO);
            I2CTransfer transfer{(message.flags & I2C_M_RD) ? I2CTransfer::READ : I2CTransfer::WRITE, message.addr, {}, i > 0};
            for (unsigned k = 0; k < message.len; ++k)
            {
                if (message.flags & I2C_M_RD)
                {
                    message.buf[k] = pDevice->registers[pDevice->pointer++];
                }
                else if (k == 0)
                {
                    pDevice->pointer = message.buf[0];
                }
                else
                {
                    pDevice->registers[pDevice->pointer++] = message.buf[k];
                }
                transfer.bytes.push_back(message.buf[k]);
            }
            _transfers.push_back(transfer);
        }
        return static_cast<int>(request.nmsgs);
    }

    int smbus(File& file, const i2c_smbus_ioctl_data& request)
    {
        if (request.size != I2C_SMBUS_BYTE || request.read_write != I2C_SMBUS_WRITE)
            return fail(EOPNOTSUPP);
        I2CRegisterDevice* pDevice = slave(file, file.slave);
        if (!pDevice)
            return fail(ENXIO);
        pDevice->pointer = request.command;
        pDevice->sentBytes.push_back(request.command);
        _transfers.push_back(I2CTransfer{I2CTransfer::SEND_BYTE, file.slave, {request.command}});
        return 0;
    }

    mutable Poco::FastMutex _mutex;
    ZT::Peripherals::Bus::I2C::TulI2CDeviceFile* _previous;
    std::map<std::string, std::map<unsigned, I2CRegisterDevice>> _adapters;
    std::map<int, File> _files;
    std::vector<I2CTransfer> _transfers;
    std::vector<std::string> _opened;
    long _pec = -1;
    int _nextFd = 100;
};

} // namespace Test
} // namespace ZT
