//
// DvPort.h
//
// The REST form of a row of dv_port: a port (a value) of a device.
//

#ifndef ZT_TovakWeb_Entity_DvPort_INCLUDED
#define ZT_TovakWeb_Entity_DvPort_INCLUDED

#include "ZT_Peripherals/Entity/DvPort.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvPort: public RowClass<DvPort, ZT::Peripherals::Entity::DvPort>
	/// A port as the REST service shows and takes it: node type "4242-PERIPHERIAL-PORT", named by its key. Its
	/// extended-property values are written through their own resource: a body that carries any is refused.
{
public:
	DvPort();
		/// An empty row, not marked new, with a temporary key.

	~DvPort() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvPort_INCLUDED
