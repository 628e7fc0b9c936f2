//
// DvBus.h
//
// The REST form of a row of dv_bus: a bus of a controller.
//

#ifndef ZT_TovakWeb_Entity_DvBus_INCLUDED
#define ZT_TovakWeb_Entity_DvBus_INCLUDED

#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvBus: public RowClass<DvBus, ZT::Peripherals::Entity::DvBus>
	/// A bus as the REST service shows and takes it: node type "4242-PERIPHERIAL-BUS", named by its key. Its
	/// extended-property values are written through their own resource: a body that carries any is refused.
{
public:
	DvBus();
		/// An empty row, not marked new, with a temporary key.

	~DvBus() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvBus_INCLUDED
