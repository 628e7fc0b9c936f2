// The log definitions that the web service writes exist in the revised database, each with a placeholder for
// every parameter its callers pass and none beyond.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(WebLogDefinitions, HaveAPlaceholderForEveryParameter)
{
	const struct
	{
		int definition;
		int parameters;
	} definitions[] = {
		{3001, 1}, {3002, 1}, {3003, 1}, {3005, 1}, {3006, 1}, {3007, 1}, {3008, 1}, {3009, 2},
		{3010, 0}, {3011, 0}, {3012, 1}, {3013, 0}, {3014, 1}, {3015, 3}, {3016, 0}, {3017, 0}, {3018, 1}, {3019, 2},
		{3020, 0}, {3021, 0}, {3022, 1}, {3023, 1}, {3024, 0}, {3025, 0}, {3026, 0}, {3027, 0}, {3028, 0},
		{3029, 0}, {3030, 0}, {3031, 2}, {3032, 1}, {3034, 1}, {3035, 3}, {3036, 3}, {3037, 3}, {3038, 3},
		{3039, 2}, {3040, 3}, {3041, 3}, {3042, 2}, {3043, 1}, {3046, 1},
		{3050, 3}, {3051, 2}, {3052, 2}, {3053, 1}, {3054, 3}, {3055, 1}, {3059, 3},
		{3060, 5}, {3061, 2}, {3062, 2},
	};
	ZT::Test::TestDatabase db;
	for (const auto& d: definitions)
	{
		SCOPED_TRACE(d.definition);
		const std::string id = std::to_string(d.definition);
		// What requests write as they arrive and are answered has a log system of its own, "Web Access".
		static const std::set<int> access = {3001, 3002, 3003, 3005, 3006, 3007, 3008, 3009, 3020, 3021, 3022, 3023, 3024,
			3028, 3029, 3031, 3042, 3052, 3053};
		EXPECT_EQ(db.queryFromOutside("SELECT id_lg_log_system FROM lg_log_def WHERE id_lg_log_def=" + id),
			access.count(d.definition) ? "2" : "1");
		const std::string text = db.queryFromOutside("SELECT text FROM lg_log_def WHERE id_lg_log_def=" + id);
		for (int i = 0; i <= d.parameters; ++i)
		{
			const std::string placeholder = "{" + std::to_string(i) + "}";
			EXPECT_EQ(text.find(placeholder) != std::string::npos, i < d.parameters) << text << " / " << placeholder;
		}
		EXPECT_NE(db.queryFromOutside("SELECT priority FROM lg_log_def WHERE id_lg_log_def=" + id), "0");
	}
}
