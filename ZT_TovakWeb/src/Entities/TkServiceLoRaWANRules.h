//
// TkServiceLoRaWANRules.h
//
// What the row classes of the LoRaWAN network server's tables share: their family policy, the ADR rule of
// the requested values and the write-only device keys.
//

#ifndef ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED
#define ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {
namespace LoRaWANRules {

extern const FamilyPolicy FAMILY;
	/// A null JSON body is refused; a NULL column is shown as a Null element, so that a row the network
	/// server left partly empty still renders and never fails its list.

extern const PropertyHook ADR_METHOD;
	/// "adr-method": an unsigned value, NULL for the empty text; a body remembers the low 8 bits of a
	/// non-empty value for the requested values that follow it.

extern const PropertyHook ADR_REQUESTED;
	/// "dr-req", "tx-power-idx-req", "nb-trans-req": an unsigned value, NULL for the empty text. A body
	/// stores them only after an "adr-method" whose low 8 bits are 3 (ADR method 3 is the one that takes
	/// requested values); a single-property write stores them always.

extern const PropertyHook WRITE_ONLY_KEY;
	/// A device key: never shown, and the empty text (what a row read back carries) keeps the stored key;
	/// any other is 32 hexadecimal digits (16 bytes), as the network server reads it.

extern const PropertyHook EUI;
	/// An EUI-64: 16 hexadecimal digits (the empty text is NULL before the hook is asked).

extern const PropertyHook DEVICE_CLASS;
	/// A LoRaWAN device class: A, B or C, or the empty text (NULL where the column takes it).

class BodyScope
	/// Lives for one body parse: the requested values are held to the ADR rule while it does.
{
public:
	BodyScope();
	~BodyScope();
	BodyScope(const BodyScope&) = delete;
	BodyScope& operator = (const BodyScope&) = delete;

	static bool inBody();
		/// A body is being parsed on this thread (not a single-property write).
};

} } } } // namespace ZT::TovakWeb::Entity::LoRaWANRules

#endif // ZT_TovakWeb_Entity_TkServiceLoRaWANRules_INCLUDED
