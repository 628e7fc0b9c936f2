//
// BACnetObjectProperty.h
//
// The node of one BACnet property, or of one element of an array or list, in the answers of the
// .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnetObjectProperty_INCLUDED
#define ZT_TovakWeb_BACnetObjectProperty_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetObjectProperty
	/// A property's name, its value as text and the attributes of its CSML element, the elements of
	/// an array or list as child nodes, or the records of a log-buffer read. Filled by the reads of
	/// the .bacnet tree, written once through a response writer, copied by value.
{
public:
	struct Properties
	{
		Properties();

		std::string name;
			/// The element's name: the property's name, or an element's position as decimal text.
		std::string displayName;
		int baseType;
			/// A MarkupFactory::BaseType; BASE_NONE (37) means no type, and nothing is written.
		BACnetDataType dataType;
			/// The database's data type of the value; 0 for none.
		std::string value;
		std::string error;
			/// The BACnet/WS error number as decimal text; "0" for none.
		std::string errorText;
		std::string comment;
		bool truncated;
		std::vector<BACnetObjectProperty> children;
			/// The elements of an array or list, in order.
		std::vector<ZT::BACnet::DataType::BACnetLogRecord> logRecords;
			/// The records of a log-buffer read.
		ZT::BACnet::ValueContainer::ElementMarkup constructed;
			/// When set, writes the node as the constructed value it is (an element of an array or list of
			/// constructed values, a weekly schedule's day), in place of base type and value.
	};

	BACnetObjectProperty();

	void formatValue(ZT::BACnet::WS::MarkupFactory& writer);
		/// Rewrites value into the form shown by writer: a Boolean "1"/"0" as "true"/"false"; with a
		/// data type, an Enumerated number as the enumeration's name ("NULL" when the value is no
		/// number) and a BitString's "true"/"false" flags as the names (or numbers) of the set bits
		/// joined by ";".

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool first, bool namespaceFlag);
		/// Writes the node (after formatValue()), its children or its log records. namespaceFlag
		/// marks the response's top element; children are written without it. first has no effect.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetObjectProperty_INCLUDED
