//
// DvPortLink.h
//
// The REST form of a row of dv_port_link: a bit of one port that drives a bit of another.
//

#ifndef ZT_TovakWeb_Entity_DvPortLink_INCLUDED
#define ZT_TovakWeb_Entity_DvPortLink_INCLUDED

#include "ZT_Peripherals/Entity/DvPortLink.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvPortLink: public RowClass<DvPortLink, ZT::Peripherals::Entity::DvPortLink>
	/// A port link as the REST service shows and takes it: node type "4242-PERIPHERIAL-PORT-LINK", named (and, with
	/// metadata, displayed) by its key.
{
public:
	DvPortLink();
		/// An empty row, not marked new, with a temporary key.

	~DvPortLink() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvPortLink_INCLUDED
