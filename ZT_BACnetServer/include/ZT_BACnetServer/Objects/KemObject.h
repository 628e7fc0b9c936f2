//
// KemObject.h
//
// The base of every BACnet object the controller serves.
//

#ifndef ZT_BACnetServer_KemObject_INCLUDED
#define ZT_BACnetServer_KemObject_INCLUDED

#include <bacnet-stack/enums.h>

#include <Poco/NotificationQueue.h>
#include <Poco/RefCountedObject.h>

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectDevice;

class KemObject: public Poco::RefCountedObject
	/// One served BACnet object: a row of bn_device_object, held by its device manager through
	/// Poco::AutoPtr and used only on the BACnet server thread.
{
public:
	KemObject(int idBnDeviceObject, int instance);
		/// Creates the object of the bn_device_object row with the given instance number.

	virtual BACNET_OBJECT_TYPE getObjectType() const = 0;
		/// Returns the object's BACnet object type.

	unsigned int getObjectIdentifier() const;
		/// Returns the packed object identifier: the object type shifted left by 22, or-ed with the
		/// instance masked to 22 bits.

	static int _idBnDevice;
		/// The bn_device row of the served controller device; -1 until the BACnet server sets it.

	static Poco::NotificationQueue* _pQueueBACnetClient;
		/// The BACnet queue, on which objects post their COV triggers and client requests; null
		/// until the BACnet server sets it.

protected:
	~KemObject() override;

	KemObjectDevice* _pParentDeviceObject;
		/// The Device object of the device this object belongs to; null until the device manager
		/// sets it. Not owned.

	int _idBnDeviceObject;
		/// The key of the object's bn_device_object row.

	int _instance;
		/// The object instance number (22 bits used).

private:
	KemObject(const KemObject&) = delete;
	KemObject& operator=(const KemObject&) = delete;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObject_INCLUDED
