//
// KemObjectInput.cpp
//

#include "Objects/KemObjectInput.h"

#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/DataWriteProperty.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Routes reads of Present_Value to readPresentValueInto() and leaves the other properties to
// KemObject; the constructor sets the inherited flag _presentValueFromOwnState, and no write
// handling is added.
KemObjectInput::KemObjectInput(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
	_presentValueFromOwnState = true;
}


KemObjectInput::~KemObjectInput()
{
}


int KemObjectInput::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	if (rp.object_property != PROP_PRESENT_VALUE)
		return KemObject::descReadProperty(rp, out, text);
	followOutOfService();
	DataPropertyValueInfo info;
	if (!isOutOfService() || !dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
		return readPresentValueInto(rp, out);
	return encodeValue(rp, storedPresentValue(info), out);
}


bool KemObjectInput::descWriteProperty(DataWriteProperty& wp, const DataPropertyValueInfo& info, const ValueContainer& value)
{
	if (wp.record().object_property != PROP_PRESENT_VALUE)
		return KemObject::descWriteProperty(wp, info, value);
	DataErrorRef& error = wp.errorRef();
	if (!isOutOfService())
	{
		error.errorClass = ERROR_CLASS_PROPERTY;
		error.errorCode = ERROR_CODE_WRITE_ACCESS_DENIED;
		return false;
	}
	DataApplicationValue written;
	value.getValue<ZT::BACnet::DataApplicationValue>(written);
	if (written.isNull())
	{
		// An input is never commanded: NULL relinquishes nothing and is no value of its type.
		error.errorClass = ERROR_CLASS_PROPERTY;
		error.errorCode = ERROR_CODE_INVALID_DATA_TYPE;
		return false;
	}
	written.applyTag(static_cast<BACNET_APPLICATION_TAG>(info.tag));
	std::string text;
	if (!dbUpdatePropertyValue(info, 0, written.getString(text)))
		return false;
	setPresentValue(written, true, false);
	return true;
}


bool KemObjectInput::decoupledWhileOutOfService() const
{
	return true;
}

} } } // namespace ZT::BACnet::Server
