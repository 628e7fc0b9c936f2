//
// Rp.h
//
// Base of the row classes of the rp_ report tables.
//

#ifndef ZT_TovakWeb_Entity_Rp_INCLUDED
#define ZT_TovakWeb_Entity_Rp_INCLUDED

#include "ZT_Utility/Data/Entity.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

class Rp: public ZT::Utility::Data::Entity
	/// Base of the row classes of the rp_ report tables: a generic row whose key lives in the key member
	/// and in column 0.
{
public:
	explicit Rp(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	~Rp() override;

	void setPK(int key, bool markModified) override;
		/// Stores the key in the key member and, as an int, in column 0, which is marked modified only
		/// when asked and when the value changed.

protected:
	int intColumn(int column) const;
		/// The column as a signed 32-bit number: an int unchanged, any other value converted; NULL or a
		/// value that does not convert throws the value library's conversion error.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_Rp_INCLUDED
