//
// DvController.h
//
// The REST form of a row of dv_controller: a controller, the root of the peripheral topology.
//

#ifndef ZT_TovakWeb_Entity_DvController_INCLUDED
#define ZT_TovakWeb_Entity_DvController_INCLUDED

#include "ZT_Peripherals/Entity/DvController.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvController: public RowClass<DvController, ZT::Peripherals::Entity::DvController>
	/// A controller as the REST service shows and takes it: node type "4242-PERIPHERIAL-CONTROLLER", named by its
	/// key; a body may carry its buses under "buses". A hardware board left out is NULL and shown as a Null element.
{
public:
	DvController();
		/// An empty row, not marked new, with a temporary key.

	~DvController() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvController_INCLUDED
