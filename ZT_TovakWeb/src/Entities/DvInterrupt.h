//
// DvInterrupt.h
//
// The REST form of a row of dv_interrupt: a GPIO interrupt of a device.
//

#ifndef ZT_TovakWeb_Entity_DvInterrupt_INCLUDED
#define ZT_TovakWeb_Entity_DvInterrupt_INCLUDED

#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvInterrupt: public RowClass<DvInterrupt, ZT::Peripherals::Entity::DvInterrupt>
	/// An interrupt as the REST service shows and takes it: node type "4242-PERIPHERIAL-INTERRUPT", named by its
	/// key; the ports it reads are shown from their own table as a list of links.
{
public:
	DvInterrupt();
		/// An empty row, not marked new, with a temporary key.

	~DvInterrupt() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvInterrupt_INCLUDED
