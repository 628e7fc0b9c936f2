//
// TovakSystemServiceLoRaWANRadio.cpp
//
// The markup of the LoRaWAN network server's radio tables: data rates, data-rate offsets and regions.
//

#include "WS/BACnetWS/System/TovakSystemServiceLoRaWANRadio.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "WS/ConstMarkupHelper.h"

#include <Poco/NumberFormatter.h>

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using C = ConstMarkupHelper;
using TovakSystemSupport::NodeElement;
using TovakSystemSupport::markupNode;

namespace
{
	// Turns rows of the region, data-rate and offset tables into markup. Each row type's markup()
	// lists its properties as name and value elements, integers through number(), and hands the
	// list to markupNode(), which writes the whole Object or the single property asked for. The
	// row's key() names that Object, so key() and the identifier element must stay in step. The
	// unnamed bool parameter has no effect here.
	NodeElement number(const char* name, int value)
	{
		return {MarkupFactory::BASE_UNSIGNED, name, std::to_string(value)};
	}
}

std::string TovakSystemServiceLoRaWANDatarate::key() const
{
	return std::to_string(properties.idDatarate);
}

void TovakSystemServiceLoRaWANDatarate::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// A null minimum is still listed, as a null element with empty text. Were it left out, asking
	// for this property by name would end in NoMemberException.
	const NodeElement minSnr = p.minSnr.isNull() ? NodeElement{MarkupFactory::BASE_NULL, C::PROPERTY_MIN_SNR, std::string()}
		: NodeElement{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_MIN_SNR, Poco::NumberFormatter::format(p.minSnr.value())};
	markupNode(factory, root, property, key(), key(), C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_DATARATE,
		{number(C::PROPERTY_OBJECT_IDENTIFIER, p.idDatarate), number(C::PROPERTY_ID_REGION, p.idRegion),
			number(C::PROPERTY_DR, p.dr), number(C::PROPERTY_UP_DOWN, p.upDown), number(C::PROPERTY_SF, p.sf),
			number(C::PROPERTY_BW, p.bw), {MarkupFactory::BASE_STRING, C::PROPERTY_TYPE, p.type},
			number(C::PROPERTY_BIT_RATE, p.bitRate), number(C::PROPERTY_PL_SIZE_M_REC, p.plSizeMRec),
			number(C::PROPERTY_PL_SIZE_M_NRC, p.plSizeMNrc), minSnr});
}

std::string TovakSystemServiceLoRaWANDatarateOffset::key() const
{
	// Neither number identifies a row alone, since a data rate can have several offsets.
	// parseRowKey() does not accept such a key: in "3,1" the group after the comma has one digit,
	// not three.
	return std::to_string(properties.idDatarate) + "," + std::to_string(properties.rx1DrOffset);
}

void TovakSystemServiceLoRaWANDatarateOffset::markup(MarkupFactory& factory, bool, bool root,
	const std::string& property) const
{
	const Properties& p = properties;
	markupNode(factory, root, property, key(), key(), C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_DATARATE_OFFSET,
		{{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_OBJECT_IDENTIFIER, key()},
			number(C::PROPERTY_ID_DATARATE, p.idDatarate), number(C::PROPERTY_RX1_DR_OFFSET, p.rx1DrOffset),
			number(C::PROPERTY_ID_DATARATE_AT_OFFSET, p.idDatarateAtOffset)});
}

std::string TovakSystemServiceLoRaWANRegion::key() const
{
	return std::to_string(properties.idRegion);
}

void TovakSystemServiceLoRaWANRegion::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// The region is shown under its name while its key stays the path name. supported is unsigned,
	// so it is formatted directly and not narrowed to the int that number() takes.
	markupNode(factory, root, property, key(), p.name, C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_REGION,
		{number(C::PROPERTY_OBJECT_IDENTIFIER, p.idRegion), {MarkupFactory::BASE_STRING, C::PROPERTY_NAME, p.name},
			{MarkupFactory::BASE_UNSIGNED, C::PROPERTY_SUPPORTED, std::to_string(p.supported)}});
}

} } } // namespace ZT::TovakWeb::BACnetWS
