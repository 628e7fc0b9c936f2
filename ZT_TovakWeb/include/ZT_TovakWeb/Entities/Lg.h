//
// Lg.h
//
// Base of the row classes of the lg_ tables.
//

#ifndef ZT_TovakWeb_Entity_Lg_INCLUDED
#define ZT_TovakWeb_Entity_Lg_INCLUDED

#include "ZT_Utility/Data/Entity.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

class Lg: public ZT::Utility::Data::Entity
	/// Base of the row classes of the lg_ tables: a generic row whose key lives in the key member
	/// and in column 0.
{
public:
	explicit Lg(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	~Lg() override;

	void setPK(int key, bool markModified) override;
		/// Stores the key in the key member and, as an int, in column 0, which is marked modified only
		/// when asked and when the value changed.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_Lg_INCLUDED
