//
// HwBbPlugin.h
//
// The REST form of a row of hw_bb_plugin, written only: the hardware tables are read-only over REST.
//

#ifndef ZT_TovakWeb_Entity_HwBbPlugin_INCLUDED
#define ZT_TovakWeb_Entity_HwBbPlugin_INCLUDED

#include "ZT_Peripherals/Entity/HW/HwBbPlugin.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class HwBbPlugin: public WrittenRow<HwBbPlugin, ZT::Peripherals::Entity::HW::HwBbPlugin>
	/// A plug-in board: node type "4242-PERIPHERIAL-HW-UI-PLUGIN", named by its key; no property carries a link.
{
public:
	HwBbPlugin();
		/// An empty row, not marked new, with a temporary key.

	~HwBbPlugin() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_HwBbPlugin_INCLUDED
