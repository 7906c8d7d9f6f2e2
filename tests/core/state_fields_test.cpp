#include "core/state_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

namespace bf {
namespace {

// Converts to any field's type, so that T{AnyField{}, ...} compiles for as many initialisers as
// the aggregate T has fields, and no more.
struct AnyField {
    template <class T>
    operator T() const;  // declared only: it is never called, only counted
};

template <class T, std::size_t... I>
constexpr bool initialisableFrom(std::index_sequence<I...>)
{
    return requires { T{(void(I), AnyField{})...}; };
}

// The number of fields of the aggregate T.
template <class T, std::size_t N = 0>
constexpr std::size_t fieldCount()
{
    if constexpr (initialisableFrom<T>(std::make_index_sequence<N + 1>{}))
        return fieldCount<T, N + 1>();
    else
        return N;
}

// What visitFields lists: each field's name and address, and how many there are.
struct Listing {
    std::set<std::string> names;
    std::set<const void*> addresses;
    std::size_t count = 0;

    template <class Field>
    void operator()(const char* name, const Field& field)
    {
        ++count;
        names.insert(name);
        addresses.insert(&field);
    }
    template <class Field>
    void operator()(const char* name, const Field& field, FieldShape)
    {
        (*this)(name, field);
    }
};

template <class Fields>
Listing listed(const Fields& fields)
{
    Listing listing;
    visitFields(fields, [&](const char* name, const auto& field, auto... shape) { listing(name, field, shape...); });
    return listing;
}

template <class Fields>
void expectEveryFieldListedOnce(const Fields& fields, const char* kind)
{
    Listing listing = listed(fields);
    if constexpr (std::is_same_v<Fields, GameState>)
        visitUnsavedFields(fields, listing);
    EXPECT_EQ(listing.count, fieldCount<Fields>()) << kind << ": a field is missing from visitFields, or listed twice";
    EXPECT_EQ(listing.names.size(), listing.count) << kind << ": two fields share a name";
    EXPECT_EQ(listing.addresses.size(), listing.count) << kind << ": a field is listed twice";
}

TEST(StateFields, EveryFieldOfTheStateAndItsRecordsIsListedOnce)
{
    const auto state = std::make_unique<GameState>();
    expectEveryFieldListedOnce(*state, "GameState");
    expectEveryFieldListedOnce(EnemyRecord{}, "EnemyRecord");
    expectEveryFieldListedOnce(FireballRecord{}, "FireballRecord");
    expectEveryFieldListedOnce(PlayerShotRecord{}, "PlayerShotRecord");
    expectEveryFieldListedOnce(HealthPackRecord{}, "HealthPackRecord");
    expectEveryFieldListedOnce(GameState::DrawListTables{}, "DrawListTables");
}

// The count itself, on structs whose fields are known.
TEST(StateFields, TheFieldCountCountsTheFieldsOfAnAggregate)
{
    struct Two {
        int a;
        float b;
    };
    struct WithTable {
        Table<int16_t, 3> table;
        std::string text;
        Two nested;
        int last = 0;
    };
    EXPECT_EQ(fieldCount<Two>(), 2u);
    EXPECT_EQ(fieldCount<WithTable>(), 4u);
}

}  // namespace
}  // namespace bf
