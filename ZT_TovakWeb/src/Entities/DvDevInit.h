//
// DvDevInit.h
//
// The REST form of a row of dv_dev_init: one initialisation step of a port.
//

#ifndef ZT_TovakWeb_Entity_DvDevInit_INCLUDED
#define ZT_TovakWeb_Entity_DvDevInit_INCLUDED

#include "ZT_Peripherals/Entity/DvDevInit.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvDevInit: public RowClass<DvDevInit, ZT::Peripherals::Entity::DvDevInit>
	/// An initialisation step as the REST service shows and takes it: node type "4242-PERIPHERIAL-INIT", named by its
	/// key and, with metadata, displayed by the value it writes.
{
public:
	DvDevInit();
		/// An empty row, not marked new, with a temporary key.

	~DvDevInit() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvDevInit_INCLUDED
