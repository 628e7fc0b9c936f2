//
// Db.h
//
// Base of the utility library's row classes.
//

#ifndef ZT_Utility_Data_Ent_Db_INCLUDED
#define ZT_Utility_Data_Ent_Db_INCLUDED

#include "ZT_Utility/Data/Entity.h"

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

class Db: public Entity
	/// Base of the utility library's row classes.
{
public:
	explicit Db(bool isNew);
	~Db() override;

	void setPK(int key, bool markModified) override;
		/// Sets the key member and column 0 (marked modified when asked and changed).
};

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_Ent_Db_INCLUDED
