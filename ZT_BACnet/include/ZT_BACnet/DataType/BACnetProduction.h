//
// BACnetProduction.h
//
// A constructed BACnet value kept as its encoding, checked against its ASN.1 production.
//

#ifndef ZT_BACnet_DataType_BACnetProduction_INCLUDED
#define ZT_BACnet_DataType_BACnetProduction_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace Productions {
struct Node;
}

class BACnetProduction: public BACnetComplex
	/// A value of one of the constructed data types that the controller only carries: it reads them from
	/// devices, stores them, writes them back and shows them, but does not act on their parts (time stamps,
	/// schedules, event and fault parameters, tags, value sources, network tables, ...; isProduction() says
	/// which). The value is the octets of its encoding (the production without an enclosing tag), accepted
	/// only when they are the ASHRAE 135 production of the type; a value of the any type is one tagged item
	/// as it comes. Its markup shows every field by its name in the production.
{
public:
	explicit BACnetProduction(BACnetDataType type);
		/// Creates an empty value (no octets) of the type; Poco::InvalidArgumentException for a type that is
		/// not kept this way.

	~BACnetProduction() override;

	static bool isProduction(BACnetDataType type);
		/// Whether values of the type are kept as their encoding.

	const std::vector<unsigned char>& getOctets() const;
		/// The encoding; empty for an empty value.

	int encode(unsigned char* buffer) const override;
		/// Copies the encoding to buffer. Returns its length, 0 for an empty value.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Takes the one production at buffer. Returns the octets taken, or -1 (the value unchanged) when the
		/// octets are not the type's production.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes the value as the production's Sequence or Choice of that name, its fields named as in
		/// ASHRAE 135; an empty value as a Null element.

	BACnetDataType getBACnetDataType() const override;

private:
	BACnetDataType _type;
	const Productions::Node* _production;
	std::vector<unsigned char> _octets;
};

template <BACnetDataType TYPE>
class BACnetProductionOf: public BACnetProduction
	/// The values of one such type, as the value container holds them.
{
public:
	BACnetProductionOf(): BACnetProduction(TYPE)
	{
	}
};

using BACnetAny = BACnetProductionOf<BACNET_DT_ANY>;
using BACnetTimeStamp = BACnetProductionOf<BACNET_DT_TIME_STAMP>;
using BACnetNameValue = BACnetProductionOf<BACNET_DT_NAME_VALUE>;
using BACnetValueSource = BACnetProductionOf<BACNET_DT_VALUE_SOURCE>;
using BACnetClientCOV = BACnetProductionOf<BACNET_DT_CLIENT_COV>;

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetProduction_INCLUDED
