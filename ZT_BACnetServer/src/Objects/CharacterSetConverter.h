//
// CharacterSetConverter.h
//
// Brings the character strings of a written value into the one character set the server stores.
//

#ifndef ZT_BACnetServer_CharacterSetConverter_INCLUDED
#define ZT_BACnetServer_CharacterSetConverter_INCLUDED

#include <bacnet-stack/enums.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Server {

class CharacterSetConverter
	/// Stored texts are UTF-8 and every character string the server answers is labelled UTF-8, so a
	/// written character string in another character set is converted before the value is decoded:
	/// ISO 8859-1 and UCS-2 (big-endian) become UTF-8; a string in any other set is refused with
	/// character-set-not-supported instead of being stored as octets of the wrong set.
	///
	/// The value octets are walked tag by tag, so the application-tagged character strings inside a
	/// constructed value are converted as well; every other element is copied as it is.
{
public:
	static bool toUtf8(std::uint8_t* octets, int& length, int capacity, BACNET_ERROR_CLASS& errorClass,
		BACNET_ERROR_CODE& errorCode);
		/// Converts the character strings among the length value octets in place. Returns false with the
		/// error set, and the octets unchanged, for a character set it does not convert
		/// (property, character-set-not-supported), for text that is not valid in its set or a value that
		/// grows beyond capacity octets (property, value-out-of-range). Octets it cannot walk are left as
		/// they are for the value decoder to judge.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_CharacterSetConverter_INCLUDED
