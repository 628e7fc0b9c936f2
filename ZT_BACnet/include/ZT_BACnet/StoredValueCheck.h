#pragma once

//
// StoredValueCheck.h
//
// The one check of a value that is about to be stored as a property of a served object.
//

#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ZT {
namespace BACnet {

class StoredValueCheck
	/// Whatever writes a stored object property (a peer's WriteProperty, the web service's configuration
	/// paths and its .bacnet tree, an app) calls this check on the text it is about to store, so that every
	/// writer takes the same values: the text must read as the property's data type from the catalogue (as
	/// the server reads it at its start), be written in the one form it reads back in, and lie within what
	/// the property may hold (an enumerated value among its data type's members, a bit string of its
	/// data type's bits, a state among the object's Number_Of_States).
{
public:
	enum Verdict
	{
		ACCEPTED,
		INVALID_DATA_TYPE,  ///< No value of the property's data type (or NULL where none is taken).
		VALUE_OUT_OF_RANGE  ///< A value of the type that the property cannot hold.
	};

	using StoredText = std::function<std::optional<std::string>(BACNET_PROPERTY_ID)>;
		/// The stored text of another property of the same object; none when the object has no such row.

	static Verdict check(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property,
		const ValueContainer::DataPropertyInObject& descriptor, const std::string& text, const StoredText& sibling,
		std::string& reason);
		/// The verdict on text as the stored value of property in an object of objectType (or on one element
		/// of an array, with a descriptor of structure 0); reason tells why when it is refused.

	static bool isMember(int dataType, std::uint32_t value, bool& listed);
		/// Whether value is a member of the enumeration dataType of the catalogue; listed tells whether the
		/// catalogue lists members for it at all (where it does not, every value passes).

	static int bitCount(int dataType);
		/// The number of bits of the bit-string data type in the catalogue; 0 where it lists none.

	static bool isCanonicalReal(const std::string& text);
		/// A REAL or DOUBLE in the text form the server writes: a decimal number with "." (no leading zeros,
		/// no "+", no "-0", no blanks or thousands separators), or inf, -inf and nan.
};

} } // namespace ZT::BACnet
