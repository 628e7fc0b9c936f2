//
// DataTypeConverter.cpp
//

#include "WS/BACnetWS/Core/DataTypeConverter.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// Builds REST path names by lower-casing and then replacing each blank with a dash; both
	// public methods share it, so "Present Value" becomes present-value.
	std::string restName(const std::string& name)
	{
		return Poco::replace(Poco::toLower(name), " ", "-");
	}
}


std::string DataTypeConverter::getConvertedObjectName(const std::string& name)
{
	return restName(name);
}


std::string DataTypeConverter::getConvertedPropertyName(const std::string& name)
{
	return restName(name);
}


} } } // namespace ZT::TovakWeb::BACnetWS
