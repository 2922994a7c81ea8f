// The web origin's curated catalogue, "data/collections.json".
#include "SampleMarket.h"

#include "JsonWriter.h"

namespace kv::test {

namespace {

// Sentinel order meaning the key is absent: catalogReply writes no "order" or "displayOrder" when
// a value equals it. Every real order in the two tables is 1 or more, so no real order can match
// it.
constexpr int noOrder = -1000; // the key is left out

// One entry of the "categories" array. The id is passed to the writer as a narrow string, and the
// label is decoded as UTF-8 first.
struct Category {
    const char *id, *label;
    int order;
};

// "Featured" has no order and so sorts with order 0, first; "Digital Assets"
// has no collection yet.
constexpr Category categories[] = {
    {"featured", "Featured", noOrder},
    {"indexes", "Index Funds & ETFs", 1},
    {"leaders", "Market Leaders", 2},
    {"themes", "Themes", 3},
    {"sectors", "Sectors & Industries", 4},
    {"income", "Income & Safety", 5},
    {"digital-assets", "Digital Assets", 6},
};

// One entry of the "collections" array. The description, category and emoji may be null, and each
// null pointer leaves its key out of the reply. The tickers are a single space-separated string
// that is split only when the reply is written. A displayOrder of noOrder also leaves its key out.
struct Collection {
    const char *id, *name, *description, *category, *emoji, *tickers;
    int displayOrder;
};

// A null category leaves the key out; "archived" names no category. The
// social-media list still holds a symbol that is no longer listed.
constexpr Collection collections[] = {
    {"magnificent-seven", "Magnificent Seven", "The seven mega-caps that led the market in the 2020s.", "featured", "👑", "AAPL MSFT NVDA AMZN GOOGL META TSLA", 1},
    {"ai-leaders", "AI Leaders", "Chips, clouds and models: the companies building artificial intelligence.", "featured", "🤖", "NVDA MSFT GOOGL META AVGO AMD PLTR TSM ARM ORCL", 2},
    {"index-funds-101", "Index Funds 101", "The core funds most long-term portfolios start from.", "featured", "🧭", "SPY VOO VTI QQQ VXUS BND", 3},
    {"sp500-trackers", "S&P 500 Trackers", "Seven ways to own the same 500 companies: do the fees show?", "indexes", "📈", "SPY VOO IVV SPLG VFIAX FXAIX SWPPX", 1},
    {"total-market", "Total Market", "The whole US market, and the whole world, in one fund.", "indexes", "🌎", "VTI ITOT VTSAX FSKAX VT", 2},
    {"growth-vs-value", "Growth vs Value", "Growth, value, small caps and equal weight side by side.", "indexes", "⚖️", "VUG VTV SCHG IWM RSP", 3},
    {"international", "International", "Developed and emerging markets outside the US.", "indexes", "🌍", "VXUS VEA EFA VWO EEM VTIAX KWEB", 4},
    {"factor-etfs", "Factor ETFs", "Momentum, low volatility and quality against the plain index.", "indexes", "🧪", "MTUM USMV QUAL RSP VTV VUG SPY", 5},
    {"bond-funds", "Bond Funds", "From short Treasuries to high yield.", "indexes", "🏦", "AGG BND TLT IEF SHY LQD HYG TIP VBTLX", 6},
    {"classic-mutual-funds", "Classic Mutual Funds", "Actively managed funds with decades of history.", "indexes", "📜", "AGTHX FCNTX VWELX DODGX PRGFX FBALX VWIAX", 7},
    {"dow-giants", "Dow Giants", "Household names of the price-weighted Dow.", "leaders", "🏛️", "AAPL MSFT JPM V UNH HD GS CAT MCD AMGN CRM HON IBM KO DIS JNJ PG WMT BA CSCO", 1},
    {"trillion-club", "Trillion-Dollar Club", "Companies worth a trillion dollars or more.", "leaders", "💎", "AAPL MSFT NVDA AMZN GOOGL META AVGO TSLA BRK.B TSM", 2},
    {"buffett-style", "Buffett-Style Holdings", "Large positions of a famous value investor.", "leaders", "🧓", "BRK.B AAPL BAC AXP KO CVX OXY KHC CB", 3},
    {"class-of-2020s", "Class of the 2020s", "Listings of the last few years: watch where each line begins.", "leaders", "🎓", "ABNB SNOW PLTR COIN RIVN ARM RDDT DASH HOOD SOFI AFRM GEV", 4},
    {"fallen-angels", "Fallen Angels", "Former leaders that lost their way.", "leaders", "🪂", "INTC WBD PFE BA NKE MMM F PYPL", 5},
    {"semiconductors", "Semiconductors", "Designers, foundries and toolmakers of chips.", "themes", "🔌", "NVDA AVGO AMD TSM ASML QCOM TXN MU INTC AMAT LRCX KLAC ADI MRVL ARM ON SMH", 1},
    {"cybersecurity", "Cybersecurity", "Firewalls, endpoints and identity.", "themes", "🛡️", "CRWD PANW FTNT ZS NET OKTA", 2},
    {"cloud-software", "Cloud Software", "Software sold by subscription.", "themes", "☁️", "CRM NOW SNOW DDOG MDB WDAY TEAM ADBE", 3},
    {"electric-vehicles", "Electric Vehicles", "New carmakers against the old.", "themes", "🔋", "TSLA RIVN LCID NIO GM F", 4},
    {"clean-energy", "Clean Energy", "Solar, hydrogen, nuclear and the utilities that buy them.", "themes", "🌱", "NEE FSLR ENPH PLUG CEG VST", 5},
    {"crypto-exposure", "Crypto Exposure", "Exchanges, miners and bitcoin funds.", "themes", "🪙", "COIN MSTR MARA IBIT BITO HOOD", 6},
    {"social-media", "Social Media", "Platforms that live on attention.", "themes", "💬", "META SNAP PINS RDDT SPOT TWTR", 7},
    {"travel-leisure", "Travel & Leisure", "Airlines, cruises, hotels and bookings.", "themes", "✈️", "BKNG ABNB MAR RCL CCL NCLH DAL UAL LUV", 8},
    {"meme-stocks", "Meme Stocks", "The retail favourites of early 2021.", "themes", "🦍", "GME AMC BB NOK PLTR HOOD", 9},
    {"frontier-tech", "Frontier Tech", "Quantum computing, rockets and voice AI.", "themes", "🚀", "IONQ RKLB SOUN PLTR PATH", 10},
    {"defense", "Defense & Aerospace", "Prime contractors and engine makers.", "themes", "🛰️", "LMT RTX NOC GD GE BA AXON", 11},
    {"fintech", "Fintech", "Payments, lending and trading apps.", "themes", "💳", "PYPL XYZ SOFI AFRM HOOD COIN V MA", 12},
    {"leveraged", "Leveraged & Inverse", "Three times the daily move of the Nasdaq 100, either way.", "themes", "🎢", "TQQQ SQQQ QQQ", 13},
    {"sector-etfs", "Sector ETFs", "The eleven sectors of the S&P 500.", "sectors", "🧩", "XLK XLF XLE XLV XLY XLP XLI XLU XLB XLRE XLC", 1},
    {"big-banks", "Big Banks", "The largest US lenders and dealers.", "sectors", "🏦", "JPM BAC WFC C GS MS USB PNC", 2},
    {"big-pharma", "Big Pharma", "Drug makers large and larger.", "sectors", "💊", "LLY JNJ ABBV MRK PFE BMY AMGN NVO GILD", 3},
    {"energy-majors", "Energy Majors", "Oil and gas from the well to the pump.", "sectors", "🛢️", "XOM CVX COP EOG SLB OXY PSX MPC", 4},
    {"retail-giants", "Retail Giants", "Where America shops.", "sectors", "🛒", "WMT COST AMZN HD TGT LOW TJX DG", 5},
    {"restaurants", "Restaurants", "Burgers, burritos, pizza and coffee.", "sectors", "🍔", "MCD SBUX CMG YUM DPZ", 6},
    {"real-estate", "Real Estate", "Warehouses, towers, data centres and malls.", "sectors", "🏢", "PLD AMT EQIX O SPG WELL CCI VNQ", 7},
    {"railroads-logistics", "Railroads & Logistics", nullptr, "sectors", nullptr, "UNP CSX UPS FDX", noOrder},
    {"dividend-etfs", "Dividend ETFs", "Funds built around dividends.", "income", "💵", "SCHD VIG VYM JEPI", 1},
    {"dividend-kings", "Dividend Kings", "Decades of rising dividends.", "income", "👑", "KO PG JNJ CL PEP ABT ABBV LOW TGT EMR", 2},
    {"utilities", "Utilities", "Power and gas: steady, regulated, rate-sensitive.", "income", "💡", "NEE SO DUK D AEP XLU", 3},
    {"safe-havens", "Safe Havens", "Gold, silver and Treasuries for when stocks fall.", "income", "🪨", "GLD IAU TLT SHY SLV", 4},
    {"staff-picks", "Staff Picks", "A little of everything we like to compare.", nullptr, "⭐", "AAPL COST BRK.B SPY GLD VTI NVDA", 1},
    {"old-favourites", "Old Favourites", "Lists from an earlier catalogue.", "archived", "📦", "GE IBM F T", 1},
};

} // namespace

// Builds the catalogue once and keeps it in m_catalogReply, so later calls return the stored bytes
// without writing anything again. Both tables are constant, so every run produces the same bytes.
QByteArray SampleMarket::catalogReply()
{
    // An empty buffer marks "not built yet". A finished reply always holds at least the root
    // object, so it is never empty after the first build.
    if (!m_catalogReply.isEmpty())
        return m_catalogReply;
    // JsonWriter calls chain: each returns the writer, and every beginObject or beginArray has a
    // matching end call further down.
    JsonWriter w;
    // "version" and "updated" are not part of the catalogue the app reads.
    w.beginObject().key("version").value(3).key("updated").value("2025-01-06");
    // Categories are written in table order. Because "featured" has noOrder, it gets no "order"
    // key and only the six others carry one.
    w.key("categories").beginArray();
    for (const Category &c : categories) {
        // Labels, names, descriptions and emoji go through QString::fromUtf8 so their non-ASCII
        // characters, such as the emoji bytes, are decoded rather than read as Latin-1.
        w.beginObject().key("id").value(c.id).key("label").value(QString::fromUtf8(c.label));
        if (c.order != noOrder)
            w.key("order").value(c.order);
        w.endObject();
    }
    w.endArray().key("collections").beginArray();
    // Collections come out in table order, grouped only the way the table groups them. Nothing
    // here sorts them by category or displayOrder.
    for (const Collection &c : collections) {
        w.beginObject().key("id").value(c.id).key("name").value(QString::fromUtf8(c.name));
        // "railroads-logistics" has a null description and emoji, so its object carries only id,
        // name, category, tickers and no displayOrder.
        if (c.description)
            w.key("description").value(QString::fromUtf8(c.description));
        // "staff-picks" has a null category and so has no "category" key. "old-favourites" keeps
        // "archived", which is not an id in the categories table.
        if (c.category)
            w.key("category").value(c.category);
        if (c.emoji)
            w.key("emoji").value(QString::fromUtf8(c.emoji));
        w.key("tickers").beginArray();
        // The symbols are split on single spaces, keeping their order. For example, "TQQQ SQQQ
        // QQQ" becomes three array values, and a dotted symbol like "BRK.B" stays whole. The split
        // keeps empty parts, so a doubled space would add an empty string.
        for (const QString &t : QString::fromLatin1(c.tickers).split(QLatin1Char(' ')))
            w.value(t);
        w.endArray();
        // "railroads-logistics" is the only collection whose displayOrder is noOrder, so it is the
        // only one without the key.
        if (c.displayOrder != noOrder)
            w.key("displayOrder").value(c.displayOrder);
        w.endObject();
    }
    w.endArray().endObject();
    // The finished bytes are taken out of the writer and stored, so the next call returns early at
    // the empty check.
    m_catalogReply = w.take();
    return m_catalogReply;
}

} // namespace kv::test
