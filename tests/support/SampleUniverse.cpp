/*
 * Builds the ticker universe used by the tests. Rows of a fixed table are converted by fromRow
 * first, and their symbols go into a shared taken set. synthetic() then adds random tickers until
 * the requested size is reached, checking and extending that set so no symbol repeats. A row's
 * kind, name and sector columns decide which optional SampleTicker fields are set, and synthetic()
 * reproduces that mix with fixed probabilities. Every synthetic field comes from one SampleRandom
 * stream seeded from the seed argument alone, so the same seed yields the same added tickers on
 * every run.
 */
#include "SampleUniverse.h"

#include "SampleRandom.h"
#include "TradingCalendar.h"

#include <QSet>

#include <array>
#include <cmath>

namespace kv::test {

namespace {

using S = AssetStyle;

// kind: 'S' stock, 'E' ETF, 'F' mutual fund. For stocks `sector` is published;
// for funds and ETFs it only names the sector whose moves they share.
// capB: market cap (assets for funds) in billions, 0 for none. listed: first
// day of trading when it lies after the start of the sample data.
struct Row {
    // Copied as Latin-1 into SampleTicker::symbol and added to the taken set before any synthetic
    // draw, so random symbols never reuse it.
    const char *symbol;
    // nullptr leaves the ticker without a name and, for a stock row, also leaves isFund unset.
    const char *name;
    // 'E' sets both isEtf and isFund, 'F' sets isFund only, and only 'S' rows pass sector and
    // industry through to the ticker.
    char kind;
    // For stock rows nullptr and "" differ: nullptr leaves sector unset, while "" sets a present
    // but empty sector that relatedReply treats as none. For every kind this text also becomes
    // factorSector, which is how fund rows name the sector they move with.
    const char *sector;
    // Read only for stock rows; fund and ETF rows pass nullptr and get no industry.
    const char *industry;
    // nullptr leaves exchange unset; every mutual fund row has none.
    const char *exchange;
    // Billions, multiplied by 1e9 into marketCap; 0 leaves marketCap unset, so code reading it
    // with value_or(0) sees such a row as having the smallest cap.
    double capB;
    // Copied unchanged into anchorPrice.
    double price;
    // ISO date text or nullptr; fromRow never yields a listing day earlier than
    // TradingCalendar::firstDay(), whichever is given.
    const char *listed;
    // Passed through unchanged as SampleTicker::style.
    AssetStyle style;
};

// Row order matters: sampleUniverse takes only the first size rows when size is below the table
// length. Stocks come first, grouped by published sector, followed by ETFs and then mutual funds,
// so a small universe holds only stocks, and ETF and fund rows appear only once size reaches their
// position.
constexpr Row table[] = {
    // Technology
    {"AAPL", "Apple Inc.", 'S', "Technology", "Consumer Electronics", "NASDAQ", 3400, 230, "1980-12-12", S::Stock},
    {"MSFT", "Microsoft Corporation", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 3100, 420, "1986-03-13", S::Stock},
    {"NVDA", "NVIDIA Corporation", 'S', "Technology", "Semiconductors", "NASDAQ", 3300, 135, "1999-01-22", S::Speculative},
    {"AVGO", "Broadcom Inc.", 'S', "Technology", "Semiconductors", "NASDAQ", 1050, 225, "2009-08-06", S::Stock},
    {"ORCL", "Oracle Corporation", 'S', "Technology", "Software - Infrastructure", "NYSE", 480, 170, "1986-03-12", S::Stock},
    {"CRM", "Salesforce, Inc.", 'S', "Technology", "Software - Application", "NYSE", 310, 320, "2004-06-23", S::Stock},
    {"ADBE", "Adobe Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 200, 450, "1986-08-20", S::Stock},
    {"AMD", "Advanced Micro Devices, Inc.", 'S', "Technology", "Semiconductors", "NASDAQ", 200, 125, nullptr, S::Speculative},
    {"CSCO", "Cisco Systems, Inc.", 'S', "Technology", "Communication Equipment", "NASDAQ", 235, 59, "1990-02-16", S::Stock},
    {"ACN", "Accenture plc", 'S', "Technology", "Information Technology Services", "NYSE", 220, 350, "2001-07-19", S::Stock},
    {"IBM", "International Business Machines Corporation", 'S', "Technology", "Information Technology Services", "NYSE", 210, 225, nullptr, S::Stock},
    {"INTU", "Intuit Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 180, 630, "1993-03-12", S::Stock},
    {"TXN", "Texas Instruments Incorporated", 'S', "Technology", "Semiconductors", "NASDAQ", 180, 195, nullptr, S::Stock},
    {"QCOM", "QUALCOMM Incorporated", 'S', "Technology", "Semiconductors", "NASDAQ", 175, 155, "1991-12-13", S::Stock},
    {"NOW", "ServiceNow, Inc.", 'S', "Technology", "Software - Application", "NYSE", 210, 1000, "2012-06-29", S::Stock},
    {"AMAT", "Applied Materials, Inc.", 'S', "Technology", "Semiconductor Equipment & Materials", "NASDAQ", 145, 170, nullptr, S::Stock},
    {"MU", "Micron Technology, Inc.", 'S', "Technology", "Semiconductors", "NASDAQ", 105, 95, "1984-06-01", S::Speculative},
    {"INTC", "Intel Corporation", 'S', "Technology", "Semiconductors", "NASDAQ", 90, 21, nullptr, S::Stock},
    {"LRCX", "Lam Research Corporation", 'S', "Technology", "Semiconductor Equipment & Materials", "NASDAQ", 95, 74, "1984-05-04", S::Stock},
    {"KLAC", "KLA Corporation", 'S', "Technology", "Semiconductor Equipment & Materials", "NASDAQ", 90, 660, nullptr, S::Stock},
    {"ADI", "Analog Devices, Inc.", 'S', "Technology", "Semiconductors", "NASDAQ", 110, 220, nullptr, S::Stock},
    {"PANW", "Palo Alto Networks, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 120, 185, "2012-07-20", S::Stock},
    {"CRWD", "CrowdStrike Holdings, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 85, 350, "2019-06-12", S::Speculative},
    {"SNPS", "Synopsys, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 80, 510, "1992-02-26", S::Stock},
    {"CDNS", "Cadence Design Systems, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 85, 310, "1987-06-10", S::Stock},
    {"ANET", "Arista Networks, Inc.", 'S', "Technology", "Computer Hardware", "NYSE", 140, 110, "2014-06-06", S::Stock},
    {"FTNT", "Fortinet, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 75, 98, "2009-11-18", S::Stock},
    {"PLTR", "Palantir Technologies Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 180, 78, "2020-09-30", S::Speculative},
    {"SNOW", "Snowflake Inc.", 'S', "Technology", "Software - Application", "NYSE", 55, 165, "2020-09-16", S::Speculative},
    {"DDOG", "Datadog, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 45, 140, "2019-09-19", S::Speculative},
    {"MRVL", "Marvell Technology, Inc.", 'S', "Technology", "Semiconductors", "NASDAQ", 95, 110, "2000-06-27", S::Stock},
    {"DELL", "Dell Technologies Inc.", 'S', "Technology", "Computer Hardware", "NYSE", 80, 115, "2018-12-28", S::Stock},
    {"HPQ", "HP Inc.", 'S', "Technology", "Computer Hardware", "NYSE", 34, 33, nullptr, S::Stock},
    {"SMCI", "Super Micro Computer, Inc.", 'S', "Technology", "Computer Hardware", "NASDAQ", 25, 35, "2007-03-29", S::Speculative},
    {"WDAY", "Workday, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 70, 260, "2012-10-12", S::Stock},
    {"ADSK", "Autodesk, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 65, 295, "1985-06-28", S::Stock},
    {"TEAM", "Atlassian Corporation", 'S', "Technology", "Software - Application", "NASDAQ", 65, 250, "2015-12-10", S::Stock},
    {"ZS", "Zscaler, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 30, 200, "2018-03-16", S::Speculative},
    {"NET", "Cloudflare, Inc.", 'S', "Technology", "Software - Infrastructure", "NYSE", 40, 110, "2019-09-13", S::Speculative},
    {"OKTA", "Okta, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 14, 80, "2017-04-07", S::Stock},
    {"MDB", "MongoDB, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 18, 240, "2017-10-19", S::Speculative},
    {"SHOP", "Shopify Inc.", 'S', "Technology", "Software - Application", "NYSE", 140, 110, "2015-05-21", S::Speculative},
    {"MSTR", "MicroStrategy Incorporated", 'S', "Technology", "Software - Application", "NASDAQ", 80, 330, "1998-06-11", S::Speculative},
    {"ARM", "Arm Holdings plc", 'S', "Technology", "Semiconductors", "NASDAQ", 150, 140, "2023-09-14", S::Speculative},
    {"TSM", "Taiwan Semiconductor Manufacturing Company Limited", 'S', "Technology", "Semiconductors", "NYSE", 1000, 200, "1997-10-09", S::Stock},
    {"ASML", "ASML Holding N.V.", 'S', "Technology", "Semiconductor Equipment & Materials", "NASDAQ", 280, 700, "1995-03-15", S::Stock},
    {"ON", "ON Semiconductor Corporation", 'S', "Technology", "Semiconductors", "NASDAQ", 30, 65, "2000-05-01", S::Stock},
    {"ZM", "Zoom Communications, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 25, 82, "2019-04-18", S::Speculative},
    {"APP", "AppLovin Corporation", 'S', "Technology", "Software - Application", "NASDAQ", 110, 330, "2021-04-15", S::Speculative},
    {"UBER", "Uber Technologies, Inc.", 'S', "Technology", "Software - Application", "NYSE", 150, 70, "2019-05-10", S::Stock},
    {"LYFT", "Lyft, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 5, 13, "2019-03-29", S::Speculative},
    {"XYZ", "Block, Inc.", 'S', "Technology", "Software - Infrastructure", "NYSE", 52, 85, "2015-11-19", S::Speculative},
    {"TTD", "The Trade Desk, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 58, 120, "2016-09-21", S::Speculative},
    {"DOCU", "DocuSign, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 18, 90, "2018-04-27", S::Stock},
    {"PATH", "UiPath Inc.", 'S', "Technology", "Software - Infrastructure", "NYSE", 7, 13, "2021-04-21", S::Speculative},
    {"U", "Unity Software Inc.", 'S', "Technology", "Software - Application", "NYSE", 9, 22, "2020-09-18", S::Speculative},
    {"AFRM", "Affirm Holdings, Inc.", 'S', "Technology", "Software - Infrastructure", "NASDAQ", 19, 60, "2021-01-13", S::Speculative},
    {"IONQ", "IonQ, Inc.", 'S', "Technology", "Computer Hardware", "NYSE", 9, 40, "2021-10-01", S::Speculative},
    {"SOUN", "SoundHound AI, Inc.", 'S', "Technology", "Software - Application", "NASDAQ", 5, 15, "2022-04-28", S::Speculative},
    {"FSLR", "First Solar, Inc.", 'S', "Technology", "Solar", "NASDAQ", 19, 180, "2006-11-17", S::Speculative},
    {"ENPH", "Enphase Energy, Inc.", 'S', "Technology", "Solar", "NASDAQ", 9, 68, "2012-03-30", S::Speculative},
    {"BB", "BlackBerry Limited", 'S', "Technology", "Software - Infrastructure", "NYSE", 2, 3.5, "1999-02-04", S::Speculative},
    {"NOK", "Nokia Oyj", 'S', "Technology", "Communication Equipment", "NYSE", 25, 4.5, "1994-07-01", S::Stock},
    // Communication Services
    {"GOOGL", "Alphabet Inc.", 'S', "Communication Services", "Internet Content & Information", "NASDAQ", 2300, 190, "2004-08-19", S::Stock},
    {"GOOG", "Alphabet Inc. Class C", 'S', "Communication Services", "Internet Content & Information", "NASDAQ", 2300, 191, "2014-03-27", S::Stock},
    {"META", "Meta Platforms, Inc.", 'S', "Communication Services", "Internet Content & Information", "NASDAQ", 1500, 600, "2012-05-18", S::Stock},
    {"NFLX", "Netflix, Inc.", 'S', "Communication Services", "Entertainment", "NASDAQ", 380, 880, "2002-05-23", S::Speculative},
    {"DIS", "The Walt Disney Company", 'S', "Communication Services", "Entertainment", "NYSE", 200, 112, nullptr, S::Stock},
    {"CMCSA", "Comcast Corporation", 'S', "Communication Services", "Telecom Services", "NASDAQ", 150, 38, nullptr, S::Stock},
    {"T", "AT&T Inc.", 'S', "Communication Services", "Telecom Services", "NYSE", 160, 22, "1984-07-19", S::Stock},
    {"VZ", "Verizon Communications Inc.", 'S', "Communication Services", "Telecom Services", "NYSE", 170, 40, "1983-11-21", S::Stock},
    {"TMUS", "T-Mobile US, Inc.", 'S', "Communication Services", "Telecom Services", "NASDAQ", 260, 225, "2007-04-19", S::Stock},
    {"CHTR", "Charter Communications, Inc.", 'S', "Communication Services", "Telecom Services", "NASDAQ", 55, 350, "2010-01-05", S::Stock},
    {"SPOT", "Spotify Technology S.A.", 'S', "Communication Services", "Internet Content & Information", "NYSE", 95, 450, "2018-04-03", S::Speculative},
    {"RBLX", "Roblox Corporation", 'S', "Communication Services", "Electronic Gaming & Multimedia", "NYSE", 40, 58, "2021-03-10", S::Speculative},
    {"EA", "Electronic Arts Inc.", 'S', "Communication Services", "Electronic Gaming & Multimedia", "NASDAQ", 38, 145, "1989-09-20", S::Stock},
    {"TTWO", "Take-Two Interactive Software, Inc.", 'S', "Communication Services", "Electronic Gaming & Multimedia", "NASDAQ", 32, 185, "1997-04-15", S::Stock},
    {"PINS", "Pinterest, Inc.", 'S', "Communication Services", "Internet Content & Information", "NYSE", 20, 29, "2019-04-18", S::Speculative},
    {"SNAP", "Snap Inc.", 'S', "Communication Services", "Internet Content & Information", "NYSE", 18, 11, "2017-03-02", S::Speculative},
    {"RDDT", "Reddit, Inc.", 'S', "Communication Services", "Internet Content & Information", "NYSE", 30, 165, "2024-03-21", S::Speculative},
    {"WBD", "Warner Bros. Discovery, Inc.", 'S', "Communication Services", "Entertainment", "NASDAQ", 26, 10.5, "2005-07-08", S::Stock},
    {"ROKU", "Roku, Inc.", 'S', "Communication Services", "Entertainment", "NASDAQ", 11, 75, "2017-09-28", S::Speculative},
    {"AMC", "AMC Entertainment Holdings, Inc.", 'S', "Communication Services", "Entertainment", "NYSE", 1.5, 4, "2013-12-18", S::Speculative},
    // Consumer Cyclical
    {"AMZN", "Amazon.com, Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 2300, 220, "1997-05-15", S::Stock},
    {"TSLA", "Tesla, Inc.", 'S', "Consumer Cyclical", "Auto Manufacturers", "NASDAQ", 1300, 400, "2010-06-29", S::Speculative},
    {"HD", "The Home Depot, Inc.", 'S', "Consumer Cyclical", "Home Improvement Retail", "NYSE", 400, 400, "1981-09-22", S::Stock},
    {"MCD", "McDonald's Corporation", 'S', "Consumer Cyclical", "Restaurants", "NYSE", 210, 290, nullptr, S::Stock},
    {"NKE", "NIKE, Inc.", 'S', "Consumer Cyclical", "Footwear & Accessories", "NYSE", 115, 76, "1980-12-02", S::Stock},
    {"LOW", "Lowe's Companies, Inc.", 'S', "Consumer Cyclical", "Home Improvement Retail", "NYSE", 145, 260, nullptr, S::Stock},
    {"SBUX", "Starbucks Corporation", 'S', "Consumer Cyclical", "Restaurants", "NASDAQ", 105, 92, "1992-06-26", S::Stock},
    {"BKNG", "Booking Holdings Inc.", 'S', "Consumer Cyclical", "Travel Services", "NASDAQ", 165, 4900, "1999-03-30", S::Stock},
    {"TJX", "The TJX Companies, Inc.", 'S', "Consumer Cyclical", "Apparel Retail", "NYSE", 140, 122, nullptr, S::Stock},
    {"ABNB", "Airbnb, Inc.", 'S', "Consumer Cyclical", "Travel Services", "NASDAQ", 85, 135, "2020-12-10", S::Stock},
    {"GM", "General Motors Company", 'S', "Consumer Cyclical", "Auto Manufacturers", "NYSE", 55, 52, "2010-11-18", S::Stock},
    {"F", "Ford Motor Company", 'S', "Consumer Cyclical", "Auto Manufacturers", "NYSE", 40, 10, nullptr, S::Stock},
    {"CMG", "Chipotle Mexican Grill, Inc.", 'S', "Consumer Cyclical", "Restaurants", "NYSE", 80, 60, "2006-01-26", S::Stock},
    {"ORLY", "O'Reilly Automotive, Inc.", 'S', "Consumer Cyclical", "Auto Parts", "NASDAQ", 70, 1200, "1993-04-22", S::Stock},
    {"MAR", "Marriott International, Inc.", 'S', "Consumer Cyclical", "Lodging", "NASDAQ", 78, 280, "1993-10-12", S::Stock},
    {"RCL", "Royal Caribbean Cruises Ltd.", 'S', "Consumer Cyclical", "Travel Services", "NYSE", 62, 230, "1993-04-28", S::Speculative},
    {"CCL", "Carnival Corporation & plc", 'S', "Consumer Cyclical", "Travel Services", "NYSE", 30, 25, "1987-07-21", S::Speculative},
    {"NCLH", "Norwegian Cruise Line Holdings Ltd.", 'S', "Consumer Cyclical", "Travel Services", "NYSE", 11, 26, "2013-01-18", S::Speculative},
    {"LULU", "lululemon athletica inc.", 'S', "Consumer Cyclical", "Apparel Retail", "NASDAQ", 45, 380, "2007-07-27", S::Stock},
    {"ROST", "Ross Stores, Inc.", 'S', "Consumer Cyclical", "Apparel Retail", "NASDAQ", 50, 150, "1985-08-01", S::Stock},
    {"EBAY", "eBay Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 30, 62, "1998-09-24", S::Stock},
    {"ETSY", "Etsy, Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 6, 53, "2015-04-16", S::Speculative},
    {"DASH", "DoorDash, Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 70, 170, "2020-12-09", S::Speculative},
    {"MELI", "MercadoLibre, Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 95, 1900, "2007-08-10", S::Speculative},
    {"BABA", "Alibaba Group Holding Limited", 'S', "Consumer Cyclical", "Internet Retail", "NYSE", 200, 85, "2014-09-19", S::Stock},
    {"PDD", "PDD Holdings Inc.", 'S', "Consumer Cyclical", "Internet Retail", "NASDAQ", 140, 100, "2018-07-26", S::Speculative},
    {"RIVN", "Rivian Automotive, Inc.", 'S', "Consumer Cyclical", "Auto Manufacturers", "NASDAQ", 14, 13, "2021-11-10", S::Speculative},
    {"LCID", "Lucid Group, Inc.", 'S', "Consumer Cyclical", "Auto Manufacturers", "NASDAQ", 7, 2.8, "2020-09-18", S::Speculative},
    {"NIO", "NIO Inc.", 'S', "Consumer Cyclical", "Auto Manufacturers", "NYSE", 9, 4.4, "2018-09-12", S::Speculative},
    {"DPZ", "Domino's Pizza, Inc.", 'S', "Consumer Cyclical", "Restaurants", "NASDAQ", 15, 430, "2004-07-13", S::Stock},
    {"YUM", "Yum! Brands, Inc.", 'S', "Consumer Cyclical", "Restaurants", "NYSE", 38, 135, "1997-09-17", S::Stock},
    {"GME", "GameStop Corp.", 'S', "Consumer Cyclical", "Specialty Retail", "NYSE", 10, 28, "2002-02-13", S::Speculative},
    {"DKNG", "DraftKings Inc.", 'S', "Consumer Cyclical", "Gambling", "NASDAQ", 20, 40, "2020-04-24", S::Speculative},
    {"CVNA", "Carvana Co.", 'S', "Consumer Cyclical", "Auto & Truck Dealerships", "NYSE", 28, 210, "2017-04-28", S::Speculative},
    // Consumer Defensive
    {"WMT", "Walmart Inc.", 'S', "Consumer Defensive", "Discount Stores", "NYSE", 720, 90, nullptr, S::Stock},
    {"COST", "Costco Wholesale Corporation", 'S', "Consumer Defensive", "Discount Stores", "NASDAQ", 420, 950, "1985-12-05", S::Stock},
    {"PG", "The Procter & Gamble Company", 'S', "Consumer Defensive", "Household & Personal Products", "NYSE", 400, 168, nullptr, S::Stock},
    {"KO", "The Coca-Cola Company", 'S', "Consumer Defensive", "Beverages - Non-Alcoholic", "NYSE", 270, 63, nullptr, S::Stock},
    {"PEP", "PepsiCo, Inc.", 'S', "Consumer Defensive", "Beverages - Non-Alcoholic", "NASDAQ", 210, 152, nullptr, S::Stock},
    {"PM", "Philip Morris International Inc.", 'S', "Consumer Defensive", "Tobacco", "NYSE", 190, 122, "2008-03-17", S::Stock},
    {"MO", "Altria Group, Inc.", 'S', "Consumer Defensive", "Tobacco", "NYSE", 90, 53, nullptr, S::Stock},
    {"MDLZ", "Mondelez International, Inc.", 'S', "Consumer Defensive", "Confectioners", "NASDAQ", 80, 60, "2001-06-13", S::Stock},
    {"CL", "Colgate-Palmolive Company", 'S', "Consumer Defensive", "Household & Personal Products", "NYSE", 75, 92, nullptr, S::Stock},
    {"TGT", "Target Corporation", 'S', "Consumer Defensive", "Discount Stores", "NYSE", 62, 135, nullptr, S::Stock},
    {"KHC", "The Kraft Heinz Company", 'S', "Consumer Defensive", "Packaged Foods", "NASDAQ", 37, 31, "2015-07-06", S::Stock},
    {"GIS", "General Mills, Inc.", 'S', "Consumer Defensive", "Packaged Foods", "NYSE", 35, 64, nullptr, S::Stock},
    {"KR", "The Kroger Co.", 'S', "Consumer Defensive", "Grocery Stores", "NYSE", 44, 61, nullptr, S::Stock},
    {"DG", "Dollar General Corporation", 'S', "Consumer Defensive", "Discount Stores", "NYSE", 17, 75, "2009-11-13", S::Stock},
    {"STZ", "Constellation Brands, Inc.", 'S', "Consumer Defensive", "Beverages - Brewers", "NYSE", 40, 220, nullptr, S::Stock},
    {"CELH", "Celsius Holdings, Inc.", 'S', "Consumer Defensive", "Beverages - Non-Alcoholic", "NASDAQ", 7, 28, "2017-06-22", S::Speculative},
    {"HIMS", "Hims & Hers Health, Inc.", 'S', "Consumer Defensive", "Household & Personal Products", "NYSE", 5, 25, "2021-01-21", S::Speculative},
    // Healthcare
    {"LLY", "Eli Lilly and Company", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 730, 770, nullptr, S::Stock},
    {"UNH", "UnitedHealth Group Incorporated", 'S', "Healthcare", "Healthcare Plans", "NYSE", 470, 510, "1984-10-17", S::Stock},
    {"JNJ", "Johnson & Johnson", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 350, 145, nullptr, S::Stock},
    {"ABBV", "AbbVie Inc.", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 320, 178, "2013-01-02", S::Stock},
    {"MRK", "Merck & Co., Inc.", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 250, 100, nullptr, S::Stock},
    {"TMO", "Thermo Fisher Scientific Inc.", 'S', "Healthcare", "Diagnostics & Research", "NYSE", 200, 530, nullptr, S::Stock},
    {"ABT", "Abbott Laboratories", 'S', "Healthcare", "Medical Devices", "NYSE", 195, 113, nullptr, S::Stock},
    {"ISRG", "Intuitive Surgical, Inc.", 'S', "Healthcare", "Medical Instruments & Supplies", "NASDAQ", 185, 520, "2000-06-13", S::Stock},
    {"DHR", "Danaher Corporation", 'S', "Healthcare", "Diagnostics & Research", "NYSE", 165, 230, nullptr, S::Stock},
    {"AMGN", "Amgen Inc.", 'S', "Healthcare", "Drug Manufacturers - General", "NASDAQ", 140, 260, "1983-06-17", S::Stock},
    {"PFE", "Pfizer Inc.", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 150, 26.5, nullptr, S::Stock},
    {"GILD", "Gilead Sciences, Inc.", 'S', "Healthcare", "Drug Manufacturers - General", "NASDAQ", 115, 92, "1992-01-22", S::Stock},
    {"VRTX", "Vertex Pharmaceuticals Incorporated", 'S', "Healthcare", "Biotechnology", "NASDAQ", 105, 410, "1991-07-24", S::Stock},
    {"REGN", "Regeneron Pharmaceuticals, Inc.", 'S', "Healthcare", "Biotechnology", "NASDAQ", 78, 710, "1991-04-02", S::Stock},
    {"BMY", "Bristol-Myers Squibb Company", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 115, 57, nullptr, S::Stock},
    {"MDT", "Medtronic plc", 'S', "Healthcare", "Medical Devices", "NYSE", 105, 80, nullptr, S::Stock},
    {"CVS", "CVS Health Corporation", 'S', "Healthcare", "Healthcare Plans", "NYSE", 57, 45, nullptr, S::Stock},
    {"ELV", "Elevance Health, Inc.", 'S', "Healthcare", "Healthcare Plans", "NYSE", 90, 380, "2001-10-30", S::Stock},
    {"SYK", "Stryker Corporation", 'S', "Healthcare", "Medical Devices", "NYSE", 140, 365, nullptr, S::Stock},
    {"BSX", "Boston Scientific Corporation", 'S', "Healthcare", "Medical Devices", "NYSE", 135, 90, "1992-05-19", S::Stock},
    {"MRNA", "Moderna, Inc.", 'S', "Healthcare", "Biotechnology", "NASDAQ", 16, 41, "2018-12-07", S::Speculative},
    {"ZTS", "Zoetis Inc.", 'S', "Healthcare", "Drug Manufacturers - Specialty & Generic", "NYSE", 75, 165, "2013-02-01", S::Stock},
    {"HCA", "HCA Healthcare, Inc.", 'S', "Healthcare", "Medical Care Facilities", "NYSE", 80, 310, "2011-03-10", S::Stock},
    {"NVO", "Novo Nordisk A/S", 'S', "Healthcare", "Drug Manufacturers - General", "NYSE", 380, 87, "1981-04-30", S::Stock},
    // Financial Services
    {"BRK.B", "Berkshire Hathaway Inc.", 'S', "Financial Services", "Insurance - Diversified", "NYSE", 980, 455, "1996-05-09", S::Stock},
    {"JPM", "JPMorgan Chase & Co.", 'S', "Financial Services", "Banks - Diversified", "NYSE", 680, 240, nullptr, S::Stock},
    {"V", "Visa Inc.", 'S', "Financial Services", "Credit Services", "NYSE", 600, 315, "2008-03-19", S::Stock},
    {"MA", "Mastercard Incorporated", 'S', "Financial Services", "Credit Services", "NYSE", 480, 525, "2006-05-25", S::Stock},
    {"BAC", "Bank of America Corporation", 'S', "Financial Services", "Banks - Diversified", "NYSE", 340, 44, nullptr, S::Stock},
    {"WFC", "Wells Fargo & Company", 'S', "Financial Services", "Banks - Diversified", "NYSE", 235, 70, nullptr, S::Stock},
    {"GS", "The Goldman Sachs Group, Inc.", 'S', "Financial Services", "Capital Markets", "NYSE", 180, 575, "1999-05-04", S::Stock},
    {"MS", "Morgan Stanley", 'S', "Financial Services", "Capital Markets", "NYSE", 205, 126, "1986-03-21", S::Stock},
    {"AXP", "American Express Company", 'S', "Financial Services", "Credit Services", "NYSE", 210, 300, nullptr, S::Stock},
    {"C", "Citigroup Inc.", 'S', "Financial Services", "Banks - Diversified", "NYSE", 135, 70, nullptr, S::Stock},
    {"BLK", "BlackRock, Inc.", 'S', "Financial Services", "Asset Management", "NYSE", 150, 1025, "1999-10-01", S::Stock},
    {"SCHW", "The Charles Schwab Corporation", 'S', "Financial Services", "Capital Markets", "NYSE", 135, 74, "1987-09-22", S::Stock},
    {"SPGI", "S&P Global Inc.", 'S', "Financial Services", "Financial Data & Stock Exchanges", "NYSE", 155, 500, nullptr, S::Stock},
    {"PGR", "The Progressive Corporation", 'S', "Financial Services", "Insurance - Property & Casualty", "NYSE", 140, 240, nullptr, S::Stock},
    {"CB", "Chubb Limited", 'S', "Financial Services", "Insurance - Property & Casualty", "NYSE", 110, 275, "1993-03-25", S::Stock},
    {"PYPL", "PayPal Holdings, Inc.", 'S', "Financial Services", "Credit Services", "NASDAQ", 88, 85, "2015-07-20", S::Stock},
    {"COIN", "Coinbase Global, Inc.", 'S', "Financial Services", "Financial Data & Stock Exchanges", "NASDAQ", 65, 260, "2021-04-14", S::Speculative},
    {"HOOD", "Robinhood Markets, Inc.", 'S', "Financial Services", "Capital Markets", "NASDAQ", 33, 38, "2021-07-29", S::Speculative},
    {"SOFI", "SoFi Technologies, Inc.", 'S', "Financial Services", "Credit Services", "NASDAQ", 17, 15, "2021-06-01", S::Speculative},
    {"ICE", "Intercontinental Exchange, Inc.", 'S', "Financial Services", "Financial Data & Stock Exchanges", "NYSE", 85, 150, "2005-11-16", S::Stock},
    {"CME", "CME Group Inc.", 'S', "Financial Services", "Financial Data & Stock Exchanges", "NASDAQ", 85, 235, "2002-12-06", S::Stock},
    {"USB", "U.S. Bancorp", 'S', "Financial Services", "Banks - Regional", "NYSE", 75, 48, nullptr, S::Stock},
    {"PNC", "The PNC Financial Services Group, Inc.", 'S', "Financial Services", "Banks - Regional", "NYSE", 78, 195, nullptr, S::Stock},
    {"KKR", "KKR & Co. Inc.", 'S', "Financial Services", "Asset Management", "NYSE", 130, 148, "2010-07-15", S::Stock},
    {"BX", "Blackstone Inc.", 'S', "Financial Services", "Asset Management", "NYSE", 210, 175, "2007-06-22", S::Stock},
    {"MARA", "MARA Holdings, Inc.", 'S', "Financial Services", "Capital Markets", "NASDAQ", 6, 18, "2012-05-04", S::Speculative},
    {"CCIX", "Churchill Capital Corp IX", 'S', "", "Shell Companies", "NASDAQ", 0.3, 10.5, "2024-05-02", S::Bond},
    // Industrials
    {"GE", "GE Aerospace", 'S', "Industrials", "Aerospace & Defense", "NYSE", 185, 170, nullptr, S::Stock},
    {"CAT", "Caterpillar Inc.", 'S', "Industrials", "Farm & Heavy Construction Machinery", "NYSE", 175, 365, nullptr, S::Stock},
    {"RTX", "RTX Corporation", 'S', "Industrials", "Aerospace & Defense", "NYSE", 155, 116, nullptr, S::Stock},
    {"HON", "Honeywell International Inc.", 'S', "Industrials", "Conglomerates", "NASDAQ", 145, 225, nullptr, S::Stock},
    {"UNP", "Union Pacific Corporation", 'S', "Industrials", "Railroads", "NYSE", 140, 230, nullptr, S::Stock},
    {"BA", "The Boeing Company", 'S', "Industrials", "Aerospace & Defense", "NYSE", 115, 175, nullptr, S::Stock},
    {"DE", "Deere & Company", 'S', "Industrials", "Farm & Heavy Construction Machinery", "NYSE", 118, 430, nullptr, S::Stock},
    {"LMT", "Lockheed Martin Corporation", 'S', "Industrials", "Aerospace & Defense", "NYSE", 115, 490, "1995-03-16", S::Stock},
    {"UPS", "United Parcel Service, Inc.", 'S', "Industrials", "Integrated Freight & Logistics", "NYSE", 108, 126, "1999-11-10", S::Stock},
    {"ETN", "Eaton Corporation plc", 'S', "Industrials", "Specialty Industrial Machinery", "NYSE", 140, 335, nullptr, S::Stock},
    {"GD", "General Dynamics Corporation", 'S', "Industrials", "Aerospace & Defense", "NYSE", 72, 265, nullptr, S::Stock},
    {"NOC", "Northrop Grumman Corporation", 'S', "Industrials", "Aerospace & Defense", "NYSE", 68, 470, nullptr, S::Stock},
    {"MMM", "3M Company", 'S', "Industrials", "Conglomerates", "NYSE", 70, 130, nullptr, S::Stock},
    {"FDX", "FedEx Corporation", 'S', "Industrials", "Integrated Freight & Logistics", "NYSE", 67, 275, nullptr, S::Stock},
    {"WM", "Waste Management, Inc.", 'S', "Industrials", "Waste Management", "NYSE", 82, 205, nullptr, S::Stock},
    {"CSX", "CSX Corporation", 'S', "Industrials", "Railroads", "NASDAQ", 63, 32, "1980-11-03", S::Stock},
    {"ADP", "Automatic Data Processing, Inc.", 'S', "Industrials", "Staffing & Employment Services", "NASDAQ", 120, 295, nullptr, S::Stock},
    {"ITW", "Illinois Tool Works Inc.", 'S', "Industrials", "Specialty Industrial Machinery", "NYSE", 75, 255, nullptr, S::Stock},
    {"EMR", "Emerson Electric Co.", 'S', "Industrials", "Specialty Industrial Machinery", "NYSE", 70, 124, nullptr, S::Stock},
    {"GEV", "GE Vernova Inc.", 'S', "Industrials", "Specialty Industrial Machinery", "NYSE", 90, 330, "2024-04-02", S::Speculative},
    {"PH", "Parker-Hannifin Corporation", 'S', "Industrials", "Specialty Industrial Machinery", "NYSE", 82, 640, nullptr, S::Stock},
    {"DAL", "Delta Air Lines, Inc.", 'S', "Industrials", "Airlines", "NYSE", 39, 60, "2007-05-03", S::Speculative},
    {"UAL", "United Airlines Holdings, Inc.", 'S', "Industrials", "Airlines", "NASDAQ", 32, 97, "2006-02-02", S::Speculative},
    {"LUV", "Southwest Airlines Co.", 'S', "Industrials", "Airlines", "NYSE", 19, 33, nullptr, S::Stock},
    {"AXON", "Axon Enterprise, Inc.", 'S', "Industrials", "Aerospace & Defense", "NASDAQ", 45, 595, "2001-05-08", S::Speculative},
    {"RKLB", "Rocket Lab USA, Inc.", 'S', "Industrials", "Aerospace & Defense", "NASDAQ", 12, 25, "2021-08-25", S::Speculative},
    {"PLUG", "Plug Power Inc.", 'S', "Industrials", "Electrical Equipment & Parts", "NASDAQ", 2, 2.2, "1999-10-29", S::Speculative},
    // Energy
    {"XOM", "Exxon Mobil Corporation", 'S', "Energy", "Oil & Gas Integrated", "NYSE", 470, 108, nullptr, S::Stock},
    {"CVX", "Chevron Corporation", 'S', "Energy", "Oil & Gas Integrated", "NYSE", 280, 150, nullptr, S::Stock},
    {"COP", "ConocoPhillips", 'S', "Energy", "Oil & Gas E&P", "NYSE", 125, 98, nullptr, S::Stock},
    {"EOG", "EOG Resources, Inc.", 'S', "Energy", "Oil & Gas E&P", "NYSE", 70, 123, "1989-10-04", S::Stock},
    {"SLB", "Schlumberger Limited", 'S', "Energy", "Oil & Gas Equipment & Services", "NYSE", 55, 39, nullptr, S::Stock},
    {"OXY", "Occidental Petroleum Corporation", 'S', "Energy", "Oil & Gas E&P", "NYSE", 46, 49, nullptr, S::Stock},
    {"PSX", "Phillips 66", 'S', "Energy", "Oil & Gas Refining & Marketing", "NYSE", 50, 115, "2012-05-01", S::Stock},
    {"MPC", "Marathon Petroleum Corporation", 'S', "Energy", "Oil & Gas Refining & Marketing", "NYSE", 45, 140, "2011-06-24", S::Stock},
    {"KMI", "Kinder Morgan, Inc.", 'S', "Energy", "Oil & Gas Midstream", "NYSE", 60, 27, "2011-02-11", S::Stock},
    {"WMB", "The Williams Companies, Inc.", 'S', "Energy", "Oil & Gas Midstream", "NYSE", 65, 54, nullptr, S::Stock},
    // Utilities
    {"NEE", "NextEra Energy, Inc.", 'S', "Utilities", "Utilities - Regulated Electric", "NYSE", 150, 72, nullptr, S::Stock},
    {"SO", "The Southern Company", 'S', "Utilities", "Utilities - Regulated Electric", "NYSE", 92, 84, nullptr, S::Stock},
    {"DUK", "Duke Energy Corporation", 'S', "Utilities", "Utilities - Regulated Electric", "NYSE", 84, 108, nullptr, S::Stock},
    {"CEG", "Constellation Energy Corporation", 'S', "Utilities", "Utilities - Renewable", "NASDAQ", 75, 235, "2022-02-02", S::Speculative},
    {"VST", "Vistra Corp.", 'S', "Utilities", "Utilities - Independent Power Producers", "NYSE", 48, 140, "2017-05-10", S::Speculative},
    {"D", "Dominion Energy, Inc.", 'S', "Utilities", "Utilities - Regulated Electric", "NYSE", 46, 54, nullptr, S::Stock},
    {"AEP", "American Electric Power Company, Inc.", 'S', "Utilities", "Utilities - Regulated Electric", "NASDAQ", 50, 93, nullptr, S::Stock},
    // Real Estate
    {"PLD", "Prologis, Inc.", 'S', "Real Estate", "REIT - Industrial", "NYSE", 100, 108, "1997-11-21", S::Stock},
    {"AMT", "American Tower Corporation", 'S', "Real Estate", "REIT - Specialty", "NYSE", 88, 188, "1998-02-27", S::Stock},
    {"EQIX", "Equinix, Inc.", 'S', "Real Estate", "REIT - Specialty", "NASDAQ", 90, 930, "2000-08-11", S::Stock},
    {"O", "Realty Income Corporation", 'S', "Real Estate", "REIT - Retail", "NYSE", 47, 54, "1994-10-18", S::Stock},
    {"SPG", "Simon Property Group, Inc.", 'S', "Real Estate", "REIT - Retail", "NYSE", 60, 175, "1993-12-14", S::Stock},
    {"WELL", "Welltower Inc.", 'S', "Real Estate", "REIT - Healthcare Facilities", "NYSE", 80, 128, nullptr, S::Stock},
    {"CCI", "Crown Castle Inc.", 'S', "Real Estate", "REIT - Specialty", "NYSE", 40, 92, "1998-08-18", S::Stock},
    // Basic Materials
    {"LIN", "Linde plc", 'S', "Basic Materials", "Specialty Chemicals", "NASDAQ", 200, 425, "1992-06-18", S::Stock},
    {"SHW", "The Sherwin-Williams Company", 'S', "Basic Materials", "Specialty Chemicals", "NYSE", 88, 350, nullptr, S::Stock},
    {"FCX", "Freeport-McMoRan Inc.", 'S', "Basic Materials", "Copper", "NYSE", 55, 38, "1995-07-10", S::Speculative},
    {"NEM", "Newmont Corporation", 'S', "Basic Materials", "Gold", "NYSE", 45, 39, nullptr, S::Gold},
    {"APD", "Air Products and Chemicals, Inc.", 'S', "Basic Materials", "Specialty Chemicals", "NYSE", 65, 290, nullptr, S::Stock},
    {"ECL", "Ecolab Inc.", 'S', "Basic Materials", "Specialty Chemicals", "NYSE", 67, 235, nullptr, S::Stock},
    {"DOW", "Dow Inc.", 'S', "Basic Materials", "Chemicals", "NYSE", 28, 40, "2019-04-02", S::Stock},
    {"NUE", "Nucor Corporation", 'S', "Basic Materials", "Steel", "NYSE", 28, 118, nullptr, S::Stock},
    // A test listing the exchange keeps without a name or sector
    {"ZVZZT", nullptr, 'S', nullptr, nullptr, "NASDAQ", 0, 10, "2010-01-04", S::ShortBond},
    // ETFs
    {"SPY", "SPDR S&P 500 ETF Trust", 'E', "", nullptr, "NYSEARCA", 600, 590, "1993-01-29", S::Broad},
    {"VOO", "Vanguard S&P 500 ETF", 'E', "", nullptr, "NYSEARCA", 560, 540, "2010-09-09", S::Broad},
    {"IVV", "iShares Core S&P 500 ETF", 'E', "", nullptr, "NYSEARCA", 570, 595, "2000-05-19", S::Broad},
    {"SPLG", "SPDR Portfolio S&P 500 ETF", 'E', "", nullptr, "NYSEARCA", 55, 69, "2005-11-08", S::Broad},
    {"VTI", "Vanguard Total Stock Market ETF", 'E', "", nullptr, "NYSEARCA", 450, 295, "2001-05-31", S::Broad},
    {"ITOT", "iShares Core S&P Total U.S. Stock Market ETF", 'E', "", nullptr, "NYSEARCA", 65, 130, "2004-01-20", S::Broad},
    {"VT", "Vanguard Total World Stock ETF", 'E', "", nullptr, "NYSEARCA", 45, 118, "2008-06-24", S::Intl},
    {"QQQ", "Invesco QQQ Trust", 'E', "Technology", nullptr, "NASDAQ", 320, 515, "1999-03-10", S::Growth},
    {"QQQM", "Invesco NASDAQ 100 ETF", 'E', "Technology", nullptr, "NASDAQ", 35, 210, "2020-10-13", S::Growth},
    {"DIA", "SPDR Dow Jones Industrial Average ETF Trust", 'E', "", nullptr, "NYSEARCA", 33, 425, "1998-01-20", S::Broad},
    {"IWM", "iShares Russell 2000 ETF", 'E', "", nullptr, "NYSEARCA", 70, 225, "2000-05-26", S::SmallCap},
    {"IJR", "iShares Core S&P Small-Cap ETF", 'E', "", nullptr, "NYSEARCA", 85, 117, "2000-05-26", S::SmallCap},
    {"IJH", "iShares Core S&P Mid-Cap ETF", 'E', "", nullptr, "NYSEARCA", 95, 62, "2000-05-26", S::Broad},
    {"MDY", "SPDR S&P MidCap 400 ETF Trust", 'E', "", nullptr, "NYSEARCA", 22, 575, "1995-05-04", S::Broad},
    {"RSP", "Invesco S&P 500 Equal Weight ETF", 'E', "", nullptr, "NYSEARCA", 70, 178, "2003-04-30", S::Broad},
    {"VUG", "Vanguard Growth ETF", 'E', "Technology", nullptr, "NYSEARCA", 150, 400, "2004-01-30", S::Growth},
    {"SCHG", "Schwab U.S. Large-Cap Growth ETF", 'E', "Technology", nullptr, "NYSEARCA", 40, 28, "2009-12-11", S::Growth},
    {"VTV", "Vanguard Value ETF", 'E', "Financial Services", nullptr, "NYSEARCA", 130, 172, "2004-01-30", S::Dividend},
    {"MTUM", "iShares MSCI USA Momentum Factor ETF", 'E', "Technology", nullptr, "BATS", 15, 210, "2013-04-16", S::Growth},
    {"USMV", "iShares MSCI USA Min Vol Factor ETF", 'E', "Consumer Defensive", nullptr, "BATS", 24, 90, "2011-10-18", S::Dividend},
    {"QUAL", "iShares MSCI USA Quality Factor ETF", 'E', "", nullptr, "BATS", 48, 180, "2013-07-16", S::Broad},
    {"SCHD", "Schwab U.S. Dividend Equity ETF", 'E', "Consumer Defensive", nullptr, "NYSEARCA", 65, 28, "2011-10-20", S::Dividend},
    {"VIG", "Vanguard Dividend Appreciation ETF", 'E', "", nullptr, "NYSEARCA", 85, 195, "2006-04-27", S::Dividend},
    {"VYM", "Vanguard High Dividend Yield ETF", 'E', "Financial Services", nullptr, "NYSEARCA", 60, 128, "2006-11-16", S::Dividend},
    {"JEPI", "JPMorgan Equity Premium Income ETF", 'E', "", nullptr, "NYSEARCA", 40, 58, "2020-05-20", S::Balanced},
    {"VEA", "Vanguard FTSE Developed Markets ETF", 'E', "", nullptr, "NYSEARCA", 130, 48, "2007-07-26", S::Intl},
    {"VXUS", "Vanguard Total International Stock ETF", 'E', "", nullptr, "NASDAQ", 80, 60, "2011-01-28", S::Intl},
    {"EFA", "iShares MSCI EAFE ETF", 'E', "", nullptr, "NYSEARCA", 55, 78, "2001-08-14", S::Intl},
    {"VWO", "Vanguard FTSE Emerging Markets ETF", 'E', "", nullptr, "NYSEARCA", 85, 44, "2005-03-10", S::Emerging},
    {"EEM", "iShares MSCI Emerging Markets ETF", 'E', "", nullptr, "NYSEARCA", 18, 43, "2003-04-11", S::Emerging},
    {"KWEB", "KraneShares CSI China Internet ETF", 'E', "Communication Services", nullptr, "NYSEARCA", 6, 30, "2013-07-31", S::Emerging},
    {"AGG", "iShares Core U.S. Aggregate Bond ETF", 'E', "", nullptr, "NYSEARCA", 120, 98, "2003-09-29", S::Bond},
    {"BND", "Vanguard Total Bond Market ETF", 'E', "", nullptr, "NASDAQ", 120, 72, "2007-04-10", S::Bond},
    {"TLT", "iShares 20+ Year Treasury Bond ETF", 'E', "", nullptr, "NASDAQ", 60, 88, "2002-07-30", S::LongBond},
    {"IEF", "iShares 7-10 Year Treasury Bond ETF", 'E', "", nullptr, "NASDAQ", 33, 93, "2002-07-30", S::Bond},
    {"SHY", "iShares 1-3 Year Treasury Bond ETF", 'E', "", nullptr, "NASDAQ", 24, 82, "2002-07-30", S::ShortBond},
    {"LQD", "iShares iBoxx $ Investment Grade Corporate Bond ETF", 'E', "", nullptr, "NYSEARCA", 32, 108, "2002-07-30", S::Bond},
    {"HYG", "iShares iBoxx $ High Yield Corporate Bond ETF", 'E', "", nullptr, "NYSEARCA", 16, 79, "2007-04-11", S::HighYield},
    {"TIP", "iShares TIPS Bond ETF", 'E', "", nullptr, "NYSEARCA", 14, 109, "2003-12-05", S::Bond},
    {"GLD", "SPDR Gold Shares", 'E', "", nullptr, "NYSEARCA", 75, 245, "2004-11-18", S::Gold},
    {"IAU", "iShares Gold Trust", 'E', "", nullptr, "NYSEARCA", 33, 50, "2005-01-28", S::Gold},
    {"SLV", "iShares Silver Trust", 'E', "", nullptr, "NYSEARCA", 14, 28, "2006-04-28", S::Silver},
    {"USO", "United States Oil Fund, LP", 'E', "Energy", nullptr, "NYSEARCA", 1.2, 76, "2006-04-10", S::Oil},
    {"XLK", "Technology Select Sector SPDR Fund", 'E', "Technology", nullptr, "NYSEARCA", 72, 235, "1998-12-22", S::Sector},
    {"XLF", "Financial Select Sector SPDR Fund", 'E', "Financial Services", nullptr, "NYSEARCA", 50, 48, "1998-12-22", S::Sector},
    {"XLE", "Energy Select Sector SPDR Fund", 'E', "Energy", nullptr, "NYSEARCA", 33, 88, "1998-12-22", S::Sector},
    {"XLV", "Health Care Select Sector SPDR Fund", 'E', "Healthcare", nullptr, "NYSEARCA", 37, 140, "1998-12-22", S::Sector},
    {"XLY", "Consumer Discretionary Select Sector SPDR Fund", 'E', "Consumer Cyclical", nullptr, "NYSEARCA", 22, 225, "1998-12-22", S::Sector},
    {"XLP", "Consumer Staples Select Sector SPDR Fund", 'E', "Consumer Defensive", nullptr, "NYSEARCA", 17, 79, "1998-12-22", S::Sector},
    {"XLI", "Industrial Select Sector SPDR Fund", 'E', "Industrials", nullptr, "NYSEARCA", 21, 135, "1998-12-22", S::Sector},
    {"XLU", "Utilities Select Sector SPDR Fund", 'E', "Utilities", nullptr, "NYSEARCA", 18, 77, "1998-12-22", S::Sector},
    {"XLB", "Materials Select Sector SPDR Fund", 'E', "Basic Materials", nullptr, "NYSEARCA", 5, 88, "1998-12-22", S::Sector},
    {"XLRE", "Real Estate Select Sector SPDR Fund", 'E', "Real Estate", nullptr, "NYSEARCA", 7.5, 41, "2015-10-08", S::Sector},
    {"XLC", "Communication Services Select Sector SPDR Fund", 'E', "Communication Services", nullptr, "NYSEARCA", 21, 100, "2018-06-19", S::Sector},
    {"VGT", "Vanguard Information Technology ETF", 'E', "Technology", nullptr, "NYSEARCA", 95, 620, "2004-01-30", S::Sector},
    {"VNQ", "Vanguard Real Estate ETF", 'E', "Real Estate", nullptr, "NYSEARCA", 36, 90, "2004-09-29", S::Sector},
    {"SMH", "VanEck Semiconductor ETF", 'E', "Technology", nullptr, "NASDAQ", 25, 250, "2011-12-20", S::Growth},
    {"SOXX", "iShares Semiconductor ETF", 'E', "Technology", nullptr, "NASDAQ", 13, 225, "2001-07-13", S::Growth},
    {"XBI", "SPDR S&P Biotech ETF", 'E', "Healthcare", nullptr, "NYSEARCA", 6.5, 92, "2006-01-31", S::Speculative},
    {"ARKK", "ARK Innovation ETF", 'E', "Technology", nullptr, "NYSEARCA", 6, 58, "2014-10-31", S::Speculative},
    {"TQQQ", "ProShares UltraPro QQQ", 'E', "Technology", nullptr, "NASDAQ", 25, 80, "2010-02-11", S::Leveraged},
    {"SQQQ", "ProShares UltraPro Short QQQ", 'E', "Technology", nullptr, "NASDAQ", 3.5, 30, "2010-02-11", S::Inverse},
    {"IBIT", "iShares Bitcoin Trust ETF", 'E', "", nullptr, "NASDAQ", 55, 55, "2024-01-11", S::Bitcoin},
    {"BITO", "ProShares Bitcoin Strategy ETF", 'E', "", nullptr, "NYSEARCA", 2.5, 21, "2021-10-19", S::Bitcoin},
    // Mutual funds
    {"VFIAX", "Vanguard 500 Index Fund Admiral Shares", 'F', "", nullptr, nullptr, 1300, 550, "2000-11-13", S::Broad},
    {"FXAIX", "Fidelity 500 Index Fund", 'F', "", nullptr, nullptr, 600, 205, "1988-02-17", S::Broad},
    {"SWPPX", "Schwab S&P 500 Index Fund", 'F', "", nullptr, nullptr, 100, 95, "1997-05-19", S::Broad},
    {"VTSAX", "Vanguard Total Stock Market Index Fund Admiral Shares", 'F', "", nullptr, nullptr, 1800, 145, "2000-11-13", S::Broad},
    {"FSKAX", "Fidelity Total Market Index Fund", 'F', "", nullptr, nullptr, 95, 155, "1997-11-05", S::Broad},
    {"VTIAX", "Vanguard Total International Stock Index Fund Admiral Shares", 'F', "", nullptr, nullptr, 440, 34, "2010-11-29", S::Intl},
    {"VIGAX", "Vanguard Growth Index Fund Admiral Shares", 'F', "Technology", nullptr, nullptr, 250, 210, "2000-11-13", S::Growth},
    {"VBTLX", "Vanguard Total Bond Market Index Fund Admiral Shares", 'F', "", nullptr, nullptr, 330, 9.6, "2001-11-12", S::Bond},
    {"AGTHX", "American Funds The Growth Fund of America Class A", 'F', "Technology", nullptr, nullptr, 290, 75, nullptr, S::Growth},
    {"FCNTX", "Fidelity Contrafund", 'F', "Technology", nullptr, nullptr, 150, 22, nullptr, S::Growth},
    {"VWELX", "Vanguard Wellington Fund Investor Shares", 'F', "", nullptr, nullptr, 110, 44, nullptr, S::Balanced},
    {"DODGX", "Dodge & Cox Stock Fund", 'F', "Financial Services", nullptr, nullptr, 110, 270, nullptr, S::Dividend},
    {"PRGFX", "T. Rowe Price Growth Stock Fund", 'F', "Technology", nullptr, nullptr, 55, 100, nullptr, S::Growth},
    {"FBALX", "Fidelity Balanced Fund", 'F', "", nullptr, nullptr, 40, 29, "1986-11-06", S::Balanced},
    {"VWIAX", "Vanguard Wellesley Income Fund Admiral Shares", 'F', "", nullptr, nullptr, 0, 60, "2001-05-14", S::Balanced},
};

// Symbols whose series miss a few bars, as thinly reported listings do.
constexpr const char *gappySymbols[] = {"AGTHX", "FBALX", "PLUG", "SOUN", "CCIX", "ZVZZT"};

// Sector names for synthetic tickers. Index i pairs with row i of industries, so both lists must
// keep the same order and the same count of 11 entries.
constexpr const char *sectors[] = {
    "Technology", "Healthcare", "Financial Services", "Consumer Cyclical", "Communication Services",
    "Industrials", "Consumer Defensive", "Energy", "Utilities", "Real Estate", "Basic Materials",
};
// Four industries per sector, in sectors order. A synthetic stock takes one of its sector's four
// with rng.below(4). Several of these names occur in no table row, so synthetic stocks can make up
// industries that have no table members at all.
constexpr std::array<std::array<const char *, 4>, 11> industries = {{
    {"Software - Application", "Semiconductors", "Computer Hardware", "Information Technology Services"},
    {"Biotechnology", "Medical Devices", "Diagnostics & Research", "Drug Manufacturers - Specialty & Generic"},
    {"Banks - Regional", "Asset Management", "Insurance - Property & Casualty", "Capital Markets"},
    {"Specialty Retail", "Restaurants", "Auto Parts", "Leisure"},
    {"Entertainment", "Advertising Agencies", "Telecom Services", "Internet Content & Information"},
    {"Specialty Industrial Machinery", "Aerospace & Defense", "Building Products & Equipment", "Trucking"},
    {"Packaged Foods", "Grocery Stores", "Household & Personal Products", "Farm Products"},
    {"Oil & Gas E&P", "Oil & Gas Midstream", "Oil & Gas Equipment & Services", "Uranium"},
    {"Utilities - Regulated Electric", "Utilities - Regulated Gas", "Utilities - Renewable", "Utilities - Diversified"},
    {"REIT - Residential", "REIT - Office", "REIT - Industrial", "Real Estate Services"},
    {"Specialty Chemicals", "Gold", "Steel", "Agricultural Inputs"},
}};
// Name parts for synthetic companies. The first pick keeps its case and each later pick is
// lowercased, so the picks "Bel" then "Ra" give "Belra", and a third pick of "Xen" gives
// "Belraxen".
constexpr const char *syllables[] = {
    "Ar", "Bel", "Cor", "Dyn", "El", "Fal", "Gen", "Hal", "Ion", "Jen", "Kel", "Lum", "Mer", "Nor",
    "Or", "Pax", "Quin", "Ros", "Sol", "Tor", "Ul", "Ver", "Wes", "Xen", "Yor", "Zen", "ta", "ra",
    "vo", "lix", "dia", "nex", "tra", "sys", "gen", "co", "ma", "lo",
};
// Appended after a space to a synthetic company name, for example "Belra Corp.".
constexpr const char *companySuffixes[] = {
    "Inc.", "Corp.", "Holdings, Inc.", "Group, Inc.", "Therapeutics, Inc.", "Technologies, Inc.",
    "Bancorp, Inc.", "Industries, Inc.", "Energy Corp.", "Systems, Inc.", "plc", "Ltd.",
};
// First word of a synthetic ETF or mutual fund name.
constexpr const char *fundBrands[] = {
    "Apex", "Summit", "Harbor", "Meridian", "Northstar", "Keystone", "Bluewater", "Granite",
};
// Middle word of a synthetic fund name. The theme also decides its style: Bond, International,
// Small-Cap and Dividend map to their own styles, and every other theme maps to Broad.
constexpr const char *fundThemes[] = {
    "Total Market", "Growth", "Value", "Dividend", "Small-Cap", "International", "Bond", "Technology",
    "Health Care", "Real Estate", "Clean Energy", "Innovation",
};

// Maps a null C string to an unset optional and any other string, empty included, to its UTF-8
// text. This keeps a row's "" apart from nullptr, which the sector fields rely on.
std::optional<QString> text(const char *s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

// Converts one table row into a SampleTicker. Any optional field not set here stays unset, so a
// missing value in the row becomes a missing value in the ticker.
SampleTicker fromRow(const Row &row)
{
    SampleTicker t;
    // Symbols are ASCII and read as Latin-1, while names go through text() as UTF-8.
    t.symbol = QString::fromLatin1(row.symbol);
    t.name = text(row.name);
    // Only 'E' rows are ETFs; 'F' rows are funds but not ETFs.
    t.isEtf = row.kind == 'E';
    // ETF and fund rows are marked as funds and named stock rows as not funds. The one stock row
    // without a name leaves isFund unset, and relatedReply reads that through value_or(false) as
    // not a fund.
    if (row.kind != 'S')
        t.isFund = true;
    else if (row.name)
        t.isFund = false;
    // A row with capB 3400 gives 3.4e12 and one with capB 0.3 gives 3e8. The capB 0 rows get no
    // market cap at all rather than a zero.
    if (row.capB > 0)
        t.marketCap = row.capB * 1e9;
    // Only stock rows publish sector and industry, so a fund or ETF's sector text reaches only
    // factorSector. The stock row whose sector is "" ends up with a present but empty sector.
    if (row.kind == 'S') {
        t.sector = text(row.sector);
        t.industry = text(row.industry);
    }
    // Null for every mutual fund row, so those tickers carry no exchange.
    t.exchange = text(row.exchange);
    // std::max keeps the later of the calendar's first day and the row's date, so any row listed
    // before the sample data starts is treated as listed on firstDay(). A nullptr listed gives an
    // invalid QDate, which orders before every valid date, so firstDay() is used.
    t.listed = std::max(TradingCalendar::firstDay(),
                        row.listed ? QDate::fromString(QLatin1String(row.listed), Qt::ISODate) : QDate());
    // The row price is kept as the ticker's anchor price with no rounding.
    t.anchorPrice = row.price;
    t.style = row.style;
    // Set for every kind from the raw sector column. It is empty when the column is nullptr or "",
    // so ETF rows with "" carry no factor sector.
    t.factorSector = row.sector ? QString::fromUtf8(row.sector) : QString();
    // The OR keeps gappy true once any entry of gappySymbols matches, so the flag ends true
    // exactly when the symbol appears in that list.
    for (const char *g : gappySymbols)
        t.gappy = t.gappy || t.symbol == QLatin1String(g);
    return t;
}

// Builds length letters from A to Z with one rng.below(26) each, then appends X for funds, so a
// fund call with length 4 gives a five-character symbol ending in X. Each call uses exactly length
// draws.
QString syntheticSymbol(SampleRandom &rng, int length, bool fund)
{
    QString s;
    // 'A' plus a value from 0 to 25 stays within the uppercase Latin letters.
    for (int i = 0; i < length; ++i)
        s += QChar('A' + rng.below(26));
    if (fund)
        s += QLatin1Char('X');
    return s;
}

// Draws one random ticker: its kind, a symbol not yet in taken, its name and flags, its sector and
// industry, and its exchange, style, market cap, listing day, price and gappy flag. The symbol is
// added to taken before returning, so repeated calls sharing one set never produce a duplicate.
SampleTicker synthetic(SampleRandom &rng, QSet<QString> &taken)
{
    // A single draw picks the kind: below 0.10 gives an ETF, 0.10 up to 0.15 a mutual fund, and
    // anything else a stock, which is 10%, 5% and 85%.
    const double kind = rng.uniform();
    const bool etf = kind < 0.10, fund = kind >= 0.10 && kind < 0.15;
    SampleTicker t;
    // A fund gets 4 letters plus X, and the conditional means no length draws are made for it. A
    // stock or ETF gets 2 to 4 letters, plus one more with 10% chance, so 2 to 5 in all. A symbol
    // already in taken, whether from the table or an earlier synthetic ticker, is drawn again
    // until it is free.
    do
        t.symbol = syntheticSymbol(rng, fund ? 4 : 2 + rng.below(3) + (rng.chance(0.1) ? 1 : 0), fund);
    while (taken.contains(t.symbol));
    // Recording the symbol now keeps every later synthetic() call from reusing it.
    taken.insert(t.symbol);

    // Drawn for every kind, not only stocks. It picks a stock's sector and its industry row, and
    // it sets every synthetic ticker's factorSector, funds included.
    const int sector = rng.below(int(std::size(sectors)));
    // Returns a uniformly chosen entry of a const char* array as a QString, with one rng.below
    // draw sized by the array length.
    const auto pick = [&rng](const auto &list) { return QString::fromUtf8(list[rng.below(int(std::size(list)))]); };
    if (etf || fund) {
        const QString theme = pick(fundThemes);
        // Brand, theme and a kind suffix, for example "Apex Growth ETF" for an ETF or "Apex Growth
        // Fund Investor Shares" for a mutual fund.
        t.name = pick(fundBrands) + QLatin1Char(' ') + theme + (etf ? QStringLiteral(" ETF") : QStringLiteral(" Fund Investor Shares"));
        t.isEtf = etf;
        t.isFund = true;
        // ETFs trade on NYSEARCA with 80% chance and on BATS otherwise; mutual funds get no
        // exchange, as in the table.
        t.exchange = etf ? std::optional<QString>(rng.chance(0.8) ? QStringLiteral("NYSEARCA") : QStringLiteral("BATS")) : std::nullopt;
        // A theme outside the four listed, such as Technology or Innovation, falls through to
        // Broad.
        t.style = theme == QLatin1String("Bond") ? AssetStyle::Bond
            : theme == QLatin1String("International") ? AssetStyle::Intl
            : theme == QLatin1String("Small-Cap") ? AssetStyle::SmallCap
            : theme == QLatin1String("Dividend") ? AssetStyle::Dividend : AssetStyle::Broad;
    } else {
        // One stock in a hundred stays without a name. The rest get two syllables, a third with
        // 50% chance, then a space and a company suffix.
        if (!rng.chance(0.01)) {
            QString name = pick(syllables);
            name += pick(syllables).toLower();
            if (rng.chance(0.5))
                name += pick(syllables).toLower();
            t.name = name + QLatin1Char(' ') + pick(companySuffixes);
        }
        // 5% of stocks leave isFund unset, like the unnamed table row; the rest are explicitly
        // marked as not funds.
        t.isFund = rng.chance(0.05) ? std::nullopt : std::optional<bool>(false);
        // 1% get a present but empty sector, which relatedReply treats as having no sector. The
        // industry is still taken from the drawn sector's row, so such a stock has an industry but
        // no sector.
        t.sector = rng.chance(0.01) ? QString() : QString::fromUtf8(sectors[sector]);
        t.industry = QString::fromUtf8(industries[size_t(sector)][size_t(rng.below(4))]);
        const double e = rng.uniform();
        // A draw below 0.55 gives NASDAQ, below 0.93 gives NYSE, and anything else AMEX: 55%, 38%
        // and 7%.
        t.exchange = e < 0.55 ? QStringLiteral("NASDAQ") : e < 0.93 ? QStringLiteral("NYSE") : QStringLiteral("AMEX");
        // 30% of synthetic stocks get the Speculative style and the rest Stock.
        t.style = rng.chance(0.3) ? AssetStyle::Speculative : AssetStyle::Stock;
    }
    // 97% of tickers get a market cap, drawn log-uniformly between 2e7 and 2e11 and rounded to the
    // nearest 1e5. A uniform draw of 0.5 lands on the geometric midpoint, sqrt(2e7 * 2e11) = 2e9,
    // and a draw of 0 gives 2e7.
    if (!rng.chance(0.03))
        t.marketCap = std::round(std::exp(rng.uniform(std::log(2e7), std::log(2e11))) / 1e5) * 1e5;
    t.factorSector = QString::fromUtf8(sectors[sector]);
    // Four listings in ten date from before the sample data begins.
    const int span = int(TradingCalendar::firstDay().daysTo(QDate(2025, 12, 31)));
    // 40% of tickers list on the first calendar day. The rest list firstDay() plus 0 to span-1
    // days, so always before the fixed end date.
    t.listed = rng.chance(0.4) ? TradingCalendar::firstDay() : TradingCalendar::firstDay().addDays(rng.below(span));
    // Log-uniform between 1 and 400, rounded to cents. A draw of 0.5 gives exp((ln 1 + ln 400) /
    // 2) = 20.00.
    t.anchorPrice = std::round(std::exp(rng.uniform(std::log(1.0), std::log(400.0))) * 100) / 100;
    // 3% of synthetic tickers are marked gappy, alongside the fixed gappySymbols in the table.
    t.gappy = rng.chance(0.03);
    return t;
}

} // namespace

// Returns a constant date rather than today's, so anything built relative to it is the same on
// every run.
QDate sampleAnchorDay() { return QDate(2025, 1, 2); }

// Returns the first size table rows, then synthetic tickers up to size. size of 0 or below returns
// exactly the table.
std::vector<SampleTicker> sampleUniverse(int size, quint64 seed)
{
    const int tableSize = int(std::size(table));
    // size 0 or negative means the table's length, and a positive size means exactly that many
    // tickers.
    const int count = size > 0 ? size : tableSize;
    std::vector<SampleTicker> out;
    out.reserve(size_t(count));
    QSet<QString> taken;
    // Table rows are converted first and fill taken before any random draw. With size 10 only the
    // first ten rows are used and no synthetic ticker is made.
    for (int i = 0; i < tableSize && i < count; ++i) {
        out.push_back(fromRow(table[i]));
        taken.insert(out.back().symbol);
    }
    // The stream starts from seed mixed with a fixed constant, not from seed itself. It is rebuilt
    // on every call, so calls with the same seed draw the same sequence.
    SampleRandom rng(SampleRandom::mix(seed, 0x756e6976ULL));
    // Synthetic tickers are added only past the table's length. Because the stream and the taken
    // set start the same way on each call, for sizes at or above the table length a universe of
    // size n+1 equals the size-n universe plus one more ticker.
    while (int(out.size()) < count)
        out.push_back(synthetic(rng, taken));
    return out;
}

} // namespace kv::test
