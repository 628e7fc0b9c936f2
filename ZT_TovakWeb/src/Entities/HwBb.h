//
// HwBb.h
//
// The REST form of a row of hw_bb, written only: the hardware tables are read-only over REST.
//

#ifndef ZT_TovakWeb_Entity_HwBb_INCLUDED
#define ZT_TovakWeb_Entity_HwBb_INCLUDED

#include "ZT_Peripherals/Entity/HW/HwBb.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class HwBb: public WrittenRow<HwBb, ZT::Peripherals::Entity::HW::HwBb>
	/// A base board: node type "4242-PERIPHERIAL-HW-BB", named by its key; no property carries a link.
{
public:
	HwBb();
		/// An empty row, not marked new, with a temporary key.

	~HwBb() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_HwBb_INCLUDED
