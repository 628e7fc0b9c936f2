//
// DvVendor.h
//
// The REST form of a row of dv_vendor: a vendor of the peripheral catalogue.
//

#ifndef ZT_TovakWeb_Entity_DvVendor_INCLUDED
#define ZT_TovakWeb_Entity_DvVendor_INCLUDED

#include "ZT_Peripherals/Entity/DvVendor.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvVendor: public RowClass<DvVendor, ZT::Peripherals::Entity::DvVendor>
	/// A vendor as the REST service shows and takes it: node type "4242-PERIPHERIAL-VENDOR", named by its key;
	/// a body may carry its products under "products", each with its product-property rows.
{
public:
	DvVendor();
		/// An empty row, not marked new, with a temporary key.

	~DvVendor() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvVendor_INCLUDED
