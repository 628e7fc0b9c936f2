//
// PeripherialsEngUnit.cpp
//

#include "WS/BACnetWS/Peripherals/PeripherialsEngUnit.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Maps an engineering unit to the arguments of the shared catalogue writer, which gets the root
// flag and path unchanged and so settles whether the whole node or one property is written.
void PeripherialsEngUnit::markup(MarkupFactory& factory, bool, bool root, const std::string& path) const
{
	using C = ConstMarkupHelper;
	const Properties& p = properties;
	const std::string id = std::to_string(p.id_bn_eng_unit);
	// The key's decimal text serves as both node name and object identifier, so the two cannot
	// differ.
	markupCatalogueNode(factory, root, path, id, p.name, C::OBJECT_4242_PERIPHERIAL_ENG_UNIT, {
		{C::PROPERTY_OBJECT_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, id},
		{C::PROPERTY_OBJECT_NAME, MarkupFactory::BASE_STRING, p.name},
		{C::PROPERTY_SHORT_NAME, MarkupFactory::BASE_STRING, p.shortcut},
		{C::PROPERTY_ENG_UNIT_TYPE_IDENTIFIER, MarkupFactory::BASE_UNSIGNED, std::to_string(p.id_bn_eng_unit_type)},
		{C::PROPERTY_ENG_UNIT_TYPE_NAME, MarkupFactory::BASE_STRING, p.eng_unit_type_name},
	});
}

} } } // namespace ZT::TovakWeb::BACnetWS
