//
// HwUi.cpp
//

#include "Entities/HwUi.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Shows user interfaces over REST from the shared hardware table, adding no property, so its
// arguments are just type, key name and key column.
const RowDescriptor& HwUi::descriptor()
{
	using C = ConstMarkupHelper;
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwUi>(C::OBJECT_4242_PERIPHERIAL_HW_UI, C::PROPERTY_ID_HW_UI, _COL_ID_HW_UI);
	return table;
}

HwUi::HwUi():
	WrittenRow(false)
{
}

HwUi::~HwUi() = default;

} } } // namespace ZT::TovakWeb::Entity
