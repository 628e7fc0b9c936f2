//
// HwUi.cpp
//

#include "ZT_TovakWeb/Entities/HwUi.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const RowDescriptor& HwUi::descriptor()
{
	using C = ConstMarkupHelper;
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwUi>(C::OBJECT_4242_PERIPHERIAL_HW_UI, C::PROPERTY_ID_HW_UI, _COL_ID_HW_UI);
	return table;
}

HwUi::HwUi():
	ZT::Peripherals::Entity::HW::HwUi(false)
{
}

HwUi::~HwUi() = default;

void HwUi::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

} } } // namespace ZT::TovakWeb::Entity
