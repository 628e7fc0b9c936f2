//
// HwCpu.h
//
// The REST form of a row of hw_cpu, written only: the hardware tables are read-only over REST.
//

#ifndef ZT_TovakWeb_Entity_HwCpu_INCLUDED
#define ZT_TovakWeb_Entity_HwCpu_INCLUDED

#include "ZT_Peripherals/Entity/HW/HwCpu.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class HwCpu: public WrittenRow<HwCpu, ZT::Peripherals::Entity::HW::HwCpu>
	/// A CPU: node type "4242-PERIPHERIAL-HW-CPU", named by its key; no property carries a link.
{
public:
	HwCpu();
		/// An empty row, not marked new, with a temporary key.

	~HwCpu() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_HwCpu_INCLUDED
