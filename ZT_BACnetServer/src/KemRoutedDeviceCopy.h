//
// KemRoutedDeviceCopy.h
//
// The database side of creating a routed BACnet device from a template device.
//

#ifndef ZT_BACnetServer_KemRoutedDeviceCopy_INCLUDED
#define ZT_BACnetServer_KemRoutedDeviceCopy_INCLUDED

#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "ZT_Utility/Data/TulDbAtomicWrite.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <string>

namespace ZT {
namespace BACnet {
namespace Server {

class KemRoutedDeviceCopy
	/// Copies a template BACnet device into a new routed device behind a gateway: the bn_device
	/// row, its enabled objects and their property rows, with the template's ports replaced by the
	/// new device's ports of the same name; the Trend Logs go to the controller's own device.
	///
	/// The copy is one atomic write (TulDbAtomicWrite): a failure undoes exactly its own rows and
	/// none of the writes other users have pending in the session's grouped transaction. Destroyed
	/// without commit(), it undoes everything it wrote.
{
public:
	KemRoutedDeviceCopy(ZT::Utility::Data::TulDbSession& session, int idBnDeviceController,
		const ZT::Peripherals::NotificationCreateDevice& request);
		/// Reserves the session and opens the atomic write.

	int run(int idTemplateGw, int idTemplateDevice, int idTargetGw);
		/// Writes the new device behind idTargetGw as a copy of idTemplateDevice (on idTemplateGw)
		/// and returns its bn_device key. Poco::DataException when the template adds no device row
		/// (a disabled template); database errors propagate.

	void commit();
		/// Keeps what was written.

	KemRoutedDeviceCopy(const KemRoutedDeviceCopy&) = delete;
	KemRoutedDeviceCopy& operator=(const KemRoutedDeviceCopy&) = delete;

private:
	void copyObject(int idTemplateDevice, int idNewObject, int objectType, int instance);
		/// The object's property rows, its name (Device) and its ports.

	void bindPorts(int idNewObject);
		/// Gives the copied property rows the new device's port of their template port's name.

	void moveTrendLog(int idNewObject);
		/// Points the Trend Log at the new device and moves it to the controller's device.

	void setObjectName(int idObject, int objectType, const std::string& name);

	std::string getObjectName(int idObject, int objectType);

	ZT::Utility::Data::TulDbSession& _session;
	ZT::Utility::Data::TulDbAtomicWrite _write;
	const int _idBnDeviceController;
	const ZT::Peripherals::NotificationCreateDevice& _request;
	unsigned int _newDeviceInstance;
	int _nextTrendLogInstance;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemRoutedDeviceCopy_INCLUDED
