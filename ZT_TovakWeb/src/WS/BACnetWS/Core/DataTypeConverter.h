//
// DataTypeConverter.h
//
// BACnet names in the form of the REST paths.
//

#ifndef ZT_TovakWeb_DataTypeConverter_INCLUDED
#define ZT_TovakWeb_DataTypeConverter_INCLUDED

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class DataTypeConverter
	/// Turns the names of BACnet object types and properties into the lower-case, dash-separated
	/// form of the REST paths: Analog Input becomes analog-input.
{
public:
	static std::string getConvertedObjectName(const std::string& name);
		/// Returns the name in lower case with every blank replaced by "-".

	static std::string getConvertedPropertyName(const std::string& name);
		/// Returns the name in lower case with every blank replaced by "-".
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_DataTypeConverter_INCLUDED
