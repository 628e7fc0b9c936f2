//
// HwCpu.cpp
//

#include "ZT_TovakWeb/Entities/HwCpu.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const RowDescriptor& HwCpu::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table = hardwareTable<ZT::Peripherals::Entity::HW::HwCpu>(C::OBJECT_4242_PERIPHERIAL_HW_CPU, C::PROPERTY_ID_HW_CPU, _COL_ID_HW_CPU,
		{{C::PROPERTY_CPU_TYPE, M::BASE_STRING, _COL_CPU_TYPE, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false},
			{C::PROPERTY_MEMORY_MB, M::BASE_UNSIGNED, _COL_MEMORY_MB, P::SHOWN_INT, P::READ_NOT, 0, nullptr, false}});
	return table;
}

HwCpu::HwCpu():
	ZT::Peripherals::Entity::HW::HwCpu(false)
{
}

HwCpu::~HwCpu() = default;

void HwCpu::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

} } } // namespace ZT::TovakWeb::Entity
