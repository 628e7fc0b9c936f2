//
// CreateObject.h
//
// An object found on a remote BACnet device, to be written into the configuration tables.
//

#ifndef ZT_BACnet_Service_ObjectAccess_CreateObject_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_CreateObject_INCLUDED

#include "ZT_BACnet/DataType/BACnetPropertyValue.h"
#include "ZT_BACnet/DataType/Error.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Nullable.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class CreateObject
	/// An object that the device mirror found on a remote device, with the initial values of its
	/// properties, and its entry in bn_device_object and bn_device_object_property. It has no wire form.
{
public:
	using InitialValues = std::vector<DataType::BACnetPropertyValue>;

	CreateObject(DataType::ObjectIdentifier object, bool updateExisting);
		/// Creates the record of the object; with updateExisting, dbUpdate() also updates an object that
		/// exists already.

	const DataType::ObjectIdentifier& getObjectIdentifier() const;
		/// The object.

	const InitialValues& getInitialValues() const;
		/// The initial values, in the order they were added.

	void addInitialValue(const DataType::BACnetPropertyValue& value);
		/// Appends a copy of the value.

	void addInitialValue(BACNET_PROPERTY_ID property, const ValueContainer& value);
		/// Appends the value of the property (no array index, no priority).

	void addInitialValue(BACNET_PROPERTY_ID property, const DataType::Error& error);
		/// Appends the error the device answered for the property, as its value (stored by dbUpdate() as
		/// an empty value).

	void addInitialValue(BACNET_PROPERTY_ID property);
		/// Appends the property with an empty value.

	InitialValues::const_iterator findInitialValue(BACNET_PROPERTY_ID property) const;
		/// The first initial value of the property, or the end of the list.

	int dbUpdate(int deviceKey, bool enabled, int portId, const Poco::Nullable<int>& pollRateSec) const;
		/// Writes the object of the device row into the configuration tables in one transaction: a new
		/// object row (COV disabled) or, with the update-existing flag, the existing one; its enabled flag;
		/// for every initial value the value of its property row, or a new property row (the port and poll
		/// rate go to Present_Value, the others get port -1 and no poll rate); an error value is stored as
		/// an empty value. -1, and nothing written, for an existing object without the update-existing flag;
		/// otherwise the result of writing the object and its properties. The transaction is shared with
		/// the session's other writers: when a write fails, only this object's rows are undone (rows it
		/// inserted deleted, rows it changed written back) before the exception passes to the caller.

private:
	bool _updateExisting;
	DataType::ObjectIdentifier _objectIdentifier;
	InitialValues _initialValues;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_CreateObject_INCLUDED
