//
// DvProduct.h
//
// The REST form of a row of dv_product: a product of the peripheral catalogue.
//

#ifndef ZT_TovakWeb_Entity_DvProduct_INCLUDED
#define ZT_TovakWeb_Entity_DvProduct_INCLUDED

#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvProduct: public RowClass<DvProduct, ZT::Peripherals::Entity::DvProduct>
	/// A product as the REST service shows and takes it: node type "4242-PERIPHERIAL-PRODUCT", named by its key;
	/// a body may carry its product-property rows under "properties".
{
public:
	DvProduct();
		/// An empty row, not marked new, with a temporary key.

	~DvProduct() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvProduct_INCLUDED
