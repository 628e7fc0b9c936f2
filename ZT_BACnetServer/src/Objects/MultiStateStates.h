//
// MultiStateStates.h
//
// The number of states of a multi-state object, shared by its output and value classes.
//

#ifndef ZT_BACnetServer_MultiStateStates_INCLUDED
#define ZT_BACnetServer_MultiStateStates_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

namespace ZT {
namespace BACnet {
namespace Server {

inline unsigned int numberOfStates(const KemObject& object)
	/// Number_Of_States; 0 when the object has none or it holds no number, so that no state passes.
{
	KemObject::DataPropertyValueInfo info;
	std::string text;
	if (!object.dbGetPropertyValueInfo(PROP_NUMBER_OF_STATES, info)
		|| !object.dbGetPropertyValue(info.idBnDeviceObjectProperty, text))
		return 0;
	DataApplicationValue states(BACNET_APPLICATION_TAG_UNSIGNED_INT);
	try
	{
		states.setText(BACNET_APPLICATION_TAG_UNSIGNED_INT, text, true);
	}
	catch (Poco::BadCastException&)
	{
		return 0;
	}
	return states.isNull() ? 0 : states.value.unsigned_int;
}

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_MultiStateStates_INCLUDED
