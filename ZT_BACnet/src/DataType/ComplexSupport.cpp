//
// ComplexSupport.cpp
//

#include "ComplexSupport.h"

#include <Poco/Bugcheck.h>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace ComplexSupport {

void requireTag(const DataApplicationValue& value, BACNET_APPLICATION_TAG tag, const char* condition)
{
	if (value.tag != tag)
		Poco::Bugcheck::assertion(condition, __FILE__, __LINE__);
}

} } } } // namespace ZT::BACnet::DataType::ComplexSupport
