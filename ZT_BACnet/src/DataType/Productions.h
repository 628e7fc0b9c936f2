//
// Productions.h
//
// The ASN.1 productions of ASHRAE 135 clause 21 that the data model keeps as their encoding: their grammar, the
// decoder that checks an encoding against it and the markup written from it. Internal to the library.
//

#ifndef ZT_BACnet_DataType_Productions_INCLUDED
#define ZT_BACnet_DataType_Productions_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"

#include <string>

namespace ZT {
namespace BACnet {

namespace WS {
class MarkupFactory;
}

namespace DataType {
namespace Productions {

struct Node;
	/// A production, or a field of one.

const Node* find(BACnetDataType type);
	/// The production kept as its encoding for the data type, or null when the type is not one of them.

const char* nameOf(const Node& production);
	/// The production's ASHRAE 135 name.

int decode(const Node& production, const unsigned char* buffer, unsigned int length);
	/// The number of octets the production takes at buffer (at most length), or -1 when they are not the
	/// production.

void markup(const Node& production, const unsigned char* buffer, unsigned int length, WS::MarkupFactory& factory,
	const std::string& name, bool array);
	/// Writes the production's encoding at buffer, which decode() accepted, as CSML: a Sequence or Choice per
	/// constructed part named by its field, a SequenceOf with the elements numbered from 1, primitives as
	/// their application values, and what a field of any type holds as its one application value or else as
	/// an Any element whose value is the hexadecimal of the octets.

} } } } // namespace ZT::BACnet::DataType::Productions

#endif // ZT_BACnet_DataType_Productions_INCLUDED
