//
// HwUi.h
//
// The REST form of a row of hw_ui, written only: the hardware tables are read-only over REST.
//

#ifndef ZT_TovakWeb_Entity_HwUi_INCLUDED
#define ZT_TovakWeb_Entity_HwUi_INCLUDED

#include "ZT_Peripherals/Entity/HW/HwUi.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class HwUi: public WrittenRow<HwUi, ZT::Peripherals::Entity::HW::HwUi>
	/// A user interface: node type "4242-PERIPHERIAL-HW-UI", named by its key; no property carries a link.
{
public:
	HwUi();
		/// An empty row, not marked new, with a temporary key.

	~HwUi() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_HwUi_INCLUDED
