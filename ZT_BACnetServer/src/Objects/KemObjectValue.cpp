//
// KemObjectValue.cpp
//

#include "Objects/KemObjectValue.h"

#include "ZT_BACnet/DataWriteProperty.h"

namespace ZT {
namespace BACnet {
namespace Server {

KemObjectValue::KemObjectValue(int idBnDeviceObject, int instance):
	KemObjectOutput(idBnDeviceObject, instance)
{
}


KemObjectValue::~KemObjectValue()
{
}


int KemObjectValue::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	if (rp.object_property != PROP_PRESENT_VALUE || isPropertyCommandable(PROP_PRESENT_VALUE))
		return KemObjectOutput::descReadProperty(rp, out, text);
	return readPresentValueInto(rp, out);
}


bool KemObjectValue::descWriteProperty(DataWriteProperty& wp, const DataPropertyValueInfo& info, const ValueContainer& value)
{
	if (wp.record().object_property != PROP_PRESENT_VALUE || isPropertyCommandable(PROP_PRESENT_VALUE))
		return KemObjectOutput::descWriteProperty(wp, info, value);
	if (!isPresentValueWritable(false))
	{
		wp.errorRef().errorClass = ERROR_CLASS_PROPERTY;
		wp.errorRef().errorCode = ERROR_CODE_WRITE_ACCESS_DENIED;
		return false;
	}
	DataApplicationValue written;
	value.getValue<ZT::BACnet::DataApplicationValue>(written);
	if (written.isNull())
	{
		// Only a commanded value can be relinquished: here NULL is no value of the property's type.
		wp.errorRef().errorClass = ERROR_CLASS_PROPERTY;
		wp.errorRef().errorCode = ERROR_CODE_INVALID_DATA_TYPE;
		return false;
	}
	// A number the bound register cannot hold would reach the device cut to another value.
	if (!descValidateValue(written) || !presentValueFitsPort(written))
	{
		wp.errorRef().errorClass = ERROR_CLASS_PROPERTY;
		wp.errorRef().errorCode = ERROR_CODE_VALUE_OUT_OF_RANGE;
		return false;
	}
	return setPriorityValue(0, written, true, nullptr);
}


bool KemObjectValue::decoupledWhileOutOfService() const
{
	return false;
}

} } } // namespace ZT::BACnet::Server
