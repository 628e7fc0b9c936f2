//
// ServiceReader.h
//
// Private to the layer: walks the parameters of a service without ever reading past their length.
//

#ifndef BACnetStack_ServiceReader_INCLUDED
#define BACnetStack_ServiceReader_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstdint>

namespace BACnetStackServices
{

class ServiceReader
	/// A cursor over service parameters. Each step either consumes what it read or marks the reader failed;
	/// once failed, every further step fails too, so a decoder can chain its steps and look at ok() once.
{
public:
	ServiceReader(const uint8_t* apdu, uint32_t length);

	template <typename Decode>
	bool take(Decode decode)
		/// Runs decode(const uint8_t* at, uint32_t left) -> int on the octets left and consumes what it
		/// reports; a result of 0 or less fails the reader.
	{
		if (_failed)
			return false;
		const int used = decode(here(), left());
		if (used <= 0 || static_cast<uint32_t>(used) > left())
			return fail();
		_position += static_cast<uint32_t>(used);
		return true;
	}

	bool isContextTag(uint8_t tag) const;
		/// True when a primitive context tag of that number comes next.

	bool isOpeningTag(uint8_t tag) const;
		/// True when the opening tag of that number comes next.

	bool isClosingTag(uint8_t tag) const;
		/// True when the closing tag of that number comes next.

	bool openingTag(uint8_t tag);
		/// Consumes the opening tag of that number, or fails.

	bool closingTag(uint8_t tag);
		/// Consumes the closing tag of that number, or fails.

	bool enclosed(uint8_t tag, const uint8_t** content, uint32_t* length);
		/// Consumes an opening tag, everything up to its matching closing tag, and that closing tag; gives
		/// where the enclosed octets start and how many there are (possibly none). Fails without a
		/// matching closing tag.

	bool objectIdentifier(uint8_t tag, BACNET_OBJECT_TYPE* type, uint32_t* instance);
		/// Consumes an object identifier under that context tag.

	bool propertyIdentifier(uint8_t tag, BACNET_PROPERTY_ID* property);
		/// Consumes a property identifier (an enumerated value) under that context tag.

	bool optionalUnsigned(uint8_t tag, uint32_t* value, uint32_t absent);
		/// Consumes an Unsigned under that context tag when it comes next; otherwise value becomes absent.

	bool optionalArrayIndex(uint8_t tag, uint32_t* arrayIndex);
		/// Consumes an array index under that context tag when it comes next; otherwise it becomes
		/// BACNET_ARRAY_ALL. An index sent as 4294967295 (the value that marks "no index") is consumed, left
		/// at BACNET_ARRAY_ALL and remembered for sentAllIndex().

	bool objectProperty(uint8_t tag, BACNET_OBJECT_TYPE* type, uint32_t* instance, BACNET_PROPERTY_ID* property,
	                    uint32_t* arrayIndex);
		/// Consumes an object identifier, a property identifier and an optional array index (BACNET_ARRAY_ALL
		/// when absent) under three consecutive context tags from tag on.

	bool skip(uint32_t octets);
		/// Consumes octets without looking at them.

	bool fail();
		/// Marks the parameters as malformed; returns false.

	bool ok() const;
	bool atEnd() const;
	const uint8_t* here() const;
	uint32_t left() const;
	uint32_t consumed() const;

	int result() const;
		/// The octets consumed; once failed BACNET_STATUS_MISSING_PARAMETER when the parameters ended where a
		/// required one was looked for, BACNET_STATUS_ERROR otherwise.

	bool sentAllIndex() const;
		/// True when an array index of 4294967295 was sent (see optionalArrayIndex()).

private:
	const uint8_t* _apdu;
	uint32_t _length;
	uint32_t _position = 0;
	bool _failed = false;
	bool _missing = false;
	bool _sentAllIndex = false;
};

struct TagElement
	/// The tag at the start of some octets: what kind of element it opens and how long the element is.
{
	uint8_t number = 0;     /// Tag number.
	bool context = false;   /// True for a context tag.
	bool opening = false;   /// True for the opening tag of a constructed value.
	bool closing = false;   /// True for the closing tag of a constructed value.
	uint32_t length = 0;    /// Octets of the element: the tag and, for a primitive, its content.
};

bool readTagElement(const uint8_t* apdu, uint32_t length, TagElement& element);
	/// Reads the tag at apdu; false when it is malformed or its content runs past length.

class TagNesting
	/// Follows opening and closing tags through a constructed value and checks that they pair up.
{
public:
	bool enter(const TagElement& element);
		/// Takes note of an opening or closing tag; false for a closing tag that closes nothing open, one
		/// whose number differs from the tag it closes, or nesting deeper than any production needs.

	bool balanced() const;
		/// True when every opening tag seen has been closed.

private:
	static constexpr uint32_t DEEPEST = 32;
	uint8_t _open[DEEPEST] = {};
	uint32_t _depth = 0;
};

int enclosedLength(const uint8_t* apdu, uint32_t length, uint8_t tag);
	/// The number of octets before the closing tag of that number that ends the constructed value starting
	/// at apdu (right behind its opening tag), with any nested constructed values inside; BACNET_STATUS_ERROR
	/// when the octets end first or a tag is malformed.

} // namespace BACnetStackServices

#endif // BACnetStack_ServiceReader_INCLUDED
