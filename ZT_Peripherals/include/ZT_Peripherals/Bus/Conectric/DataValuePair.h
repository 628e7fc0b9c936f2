//
// DataValuePair.h
//
// One payload entry of a sensor message.
//

#ifndef ZT_Peripherals_Bus_Conectric_DataValuePair_INCLUDED
#define ZT_Peripherals_Bus_Conectric_DataValuePair_INCLUDED

#include <Poco/Dynamic/Var.h>

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class DataValuePair
	/// A payload key and its value; the value is empty for a JSON null.
{
public:
	DataValuePair() = default;
	DataValuePair(const std::string& name, const Poco::Dynamic::Var& value): name(name), value(value) {}

	std::string name;
	Poco::Dynamic::Var value;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
