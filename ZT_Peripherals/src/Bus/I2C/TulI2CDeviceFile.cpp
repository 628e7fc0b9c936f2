//
// TulI2CDeviceFile.cpp
//

#include "ZT_Peripherals/Bus/I2C/TulI2CDeviceFile.h"

#include <atomic>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

namespace
{
	// Forwards device-file calls to the kernel unless another implementation is installed. One
	// atomic pointer holds the replacement, and null stands for the static kernel object. The
	// choice is made when current() is called, so whoever keeps the returned reference stays with
	// it after a later install().
	class KernelDeviceFile: public TulI2CDeviceFile
	{
	public:
		int open(const std::string& path) override
		{
			// O_CLOEXEC keeps the descriptor from passing to programs started with exec.
			return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
		}

		int close(int fd) override
		{
			return ::close(fd);
		}

		long read(int fd, void* data, std::size_t length) override
		{
			return static_cast<long>(::read(fd, data, length));
		}

		int ioctlValue(int fd, unsigned long request, unsigned long value) override
		{
			return ::ioctl(fd, request, value);
		}

		int ioctlData(int fd, unsigned long request, void* data) override
		{
			return ::ioctl(fd, request, data);
		}
	};

	KernelDeviceFile& kernelDeviceFile()
	{
		static KernelDeviceFile files;
		return files;
	}

	// Not owned: an installed object must outlive everyone who got it from current().
	std::atomic<TulI2CDeviceFile*> installed(nullptr);
}

TulI2CDeviceFile::~TulI2CDeviceFile()
{
}

TulI2CDeviceFile& TulI2CDeviceFile::current()
{
	TulI2CDeviceFile* pFiles = installed.load();
	return pFiles ? *pFiles : kernelDeviceFile();
}

TulI2CDeviceFile* TulI2CDeviceFile::install(TulI2CDeviceFile* pFiles)
{
	// Returns the previous pointer, null for the kernel, so that the caller can put it back.
	return installed.exchange(pFiles);
}

} } } } // namespace ZT::Peripherals::Bus::I2C
