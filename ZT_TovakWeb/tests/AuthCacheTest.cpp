// What the request check keeps between requests: a token's grant until its expiry, nothing read before a change
// of the settings, and no more tokens than its bound.

#include "WS/AuthCache.h"

#include <gtest/gtest.h>

#include <string>

using ZT::TovakWeb::AuthCache;

namespace {

const Poco::UInt64 SOURCE = 7;
const Poco::Int64 NOW = 1000;

AuthCache::Grant grant(const std::string& scope, Poco::Int64 expiry)
{
	AuthCache::Grant granted;
	granted.scope = scope;
	granted.expiry = expiry;
	return granted;
}

std::shared_ptr<AuthCache::Settings> completeSettings()
{
	auto settings = std::make_shared<AuthCache::Settings>();
	settings->internalActive = true;
	settings->primaryUri = std::string();
	settings->secondaryUri = std::string();
	settings->deviceUuid = std::string("dev-7");
	settings->groupUuids.emplace_back(std::string("group-3"));
	return settings;
}

} // namespace

TEST(AuthCache, AGrantHoldsUntilItsExpiryAndNoLonger)
{
	AuthCache cache(4);
	cache.follow(SOURCE);
	cache.keepGrant("t", grant("config", NOW + 5), cache.generation(), NOW);
	AuthCache::Grant found;
	ASSERT_TRUE(cache.findGrant("t", NOW + 5, found));
	EXPECT_EQ(found.scope, "config");
	EXPECT_FALSE(cache.findGrant("t", NOW + 6, found));
	EXPECT_FALSE(cache.findGrant("t", NOW, found)) << "an expired grant is forgotten";
	cache.keepGrant("old", grant("config", NOW - 1), cache.generation(), NOW);
	EXPECT_FALSE(cache.findGrant("old", NOW - 2, found)) << "a grant expired when kept is not kept";
}

TEST(AuthCache, WhatWasReadBeforeAChangeIsNotKept)
{
	struct Case
	{
		const char* name;
		void (*change)(AuthCache&);
	};
	const Case cases[]{
		{"a written setting", [](AuthCache& cache) { cache.invalidate(); }},
		{"another database", [](AuthCache& cache) { cache.follow(SOURCE + 1); }},
		{"no database", [](AuthCache& cache) { cache.follow(0); }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		AuthCache cache(4);
		cache.follow(SOURCE);
		const Poco::UInt64 before = cache.generation();
		cache.keepGrant("kept", grant("auth", NOW + 60), before, NOW);
		cache.keepSettings(completeSettings(), before);
		ASSERT_TRUE(cache.settings());

		c.change(cache);
		AuthCache::Grant found;
		EXPECT_FALSE(cache.findGrant("kept", NOW, found));
		EXPECT_FALSE(cache.settings());
		// A check that read the settings before the change ends after it: its outcome is dropped.
		cache.keepGrant("late", grant("auth", NOW + 60), before, NOW);
		cache.keepSettings(completeSettings(), before);
		EXPECT_FALSE(cache.findGrant("late", NOW, found));
		EXPECT_FALSE(cache.settings());
	}
	AuthCache cache(4);
	cache.follow(SOURCE);
	const Poco::UInt64 generation = cache.generation();
	cache.follow(SOURCE);
	EXPECT_EQ(cache.generation(), generation) << "the same database keeps what was read";
}

TEST(AuthCache, SettingsWithANullAreNotKept)
{
	// A NULL is also what a failed read leaves: such settings serve the one request that read them.
	AuthCache cache(4);
	cache.follow(SOURCE);
	auto settings = completeSettings();
	settings->groupUuids.emplace_back();
	cache.keepSettings(settings, cache.generation());
	EXPECT_FALSE(cache.settings());
	settings = completeSettings();
	settings->deviceUuid.clear();
	cache.keepSettings(settings, cache.generation());
	EXPECT_FALSE(cache.settings());
}

TEST(AuthCache, TheBoundDropsExpiredGrantsFirst)
{
	AuthCache cache(2);
	cache.follow(SOURCE);
	const Poco::UInt64 generation = cache.generation();
	AuthCache::Grant found;
	cache.keepGrant("soon", grant("config", NOW + 1), generation, NOW);
	cache.keepGrant("later", grant("config", NOW + 60), generation, NOW);
	cache.keepGrant("third", grant("config", NOW + 60), generation, NOW + 2);
	EXPECT_TRUE(cache.findGrant("later", NOW + 2, found));
	EXPECT_TRUE(cache.findGrant("third", NOW + 2, found));

	// With none expired, the bound is kept by forgetting them all.
	cache.keepGrant("fourth", grant("config", NOW + 60), generation, NOW + 2);
	EXPECT_TRUE(cache.findGrant("fourth", NOW + 2, found));
	EXPECT_FALSE(cache.findGrant("later", NOW + 2, found));
	EXPECT_FALSE(cache.findGrant("third", NOW + 2, found));
}
