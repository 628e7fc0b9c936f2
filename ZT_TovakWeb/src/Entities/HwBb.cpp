//
// HwBb.cpp
//

#include "Entities/HwBb.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Shows base boards over REST from the shared hardware table, extended by one property.
const RowDescriptor& HwBb::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The plug-in count is the only property added to those of hardwareTable; READ_NOT and uses 0
	// keep it read-only like the hardware tables as a whole.
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwBb>(C::OBJECT_4242_PERIPHERIAL_HW_BB, C::PROPERTY_ID_HW_BB, _COL_ID_HW_BB,
		{{.name = C::PROPERTY_PLUGIN_CNT, .baseType = M::BASE_UNSIGNED, .column = _COL_PLUGIN_CNT,
			.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0}});
	return table;
}

HwBb::HwBb():
	WrittenRow(false)
{
}

HwBb::~HwBb() = default;

} } } // namespace ZT::TovakWeb::Entity
