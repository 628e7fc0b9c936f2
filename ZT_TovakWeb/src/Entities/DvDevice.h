//
// DvDevice.h
//
// The REST form of a row of dv_device: a field device on a bus.
//

#ifndef ZT_TovakWeb_Entity_DvDevice_INCLUDED
#define ZT_TovakWeb_Entity_DvDevice_INCLUDED

#include "ZT_Peripherals/Entity/DvDevice.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvDevice: public RowClass<DvDevice, ZT::Peripherals::Entity::DvDevice>
	/// A device as the REST service shows and takes it: node type "4242-PERIPHERIAL-DEVICE", named by its key;
	/// a body may carry its ports under "ports" and its interrupts under "interrupts". Its extended-property
	/// values are written through their own resource: a body that carries any is refused.
{
public:
	DvDevice();
		/// An empty row, not marked new, with a temporary key.

	~DvDevice() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvDevice_INCLUDED
