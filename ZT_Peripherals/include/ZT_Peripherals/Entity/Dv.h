//
// Dv.h
//
// Base of the row classes of the peripheral configuration tables.
//

#ifndef ZT_Peripherals_Entity_Dv_INCLUDED
#define ZT_Peripherals_Entity_Dv_INCLUDED

#include "ZT_Utility/Data/Entity.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

class Dv: public ZT::Utility::Data::Entity
	/// Base of the row classes of the dv_ tables and of bn_gw_table: a generic row whose key lives in
	/// the key member and in column 0.
{
public:
	explicit Dv(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	~Dv() override;

	void setPK(int key, bool markModified) override;
		/// Stores the key in the key member and in column 0, which is marked modified only when asked.
		/// UPDATE and DELETE address the stored row by the key member.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

#endif // ZT_Peripherals_Entity_Dv_INCLUDED
